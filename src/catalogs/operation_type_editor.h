#pragma once

#include "platform/widgets/activated_dialog.h"

class QLineEdit;
class QPushButton;

namespace db {
class DataModule;
}

namespace catalogs {

// The type editor (TForm9): the name of a new operation type, or of the type being
// renamed. The opener sets the caption, the mode and the name box.
// The operation type an editor changes.
struct OperationTypeValue {
    qint64 typeId = 0;
    QString name;
};

class OperationTypeEditor : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit OperationTypeEditor(db::DataModule &dm, QWidget *parent = nullptr);

    // 1 add, 2 edit.
    int Tag = 1;
    // The type being renamed (edit mode).
    qint64 editedTypeId = 0;

    QLineEdit *nameEdit;
    QPushButton *saveButton;   // "Записать"
    QPushButton *cancelButton; // "Отмена"

    // Ready the editor for a new type, or for changing `type`; the opener then shows it.
    // It is accepted once the type is written; the opener re-reads its list then.
    void prepareToAdd();
    void prepareToEdit(const OperationTypeValue &type);

public slots:
    void activate() override;
    void saveType();

private:
    db::DataModule &dm_;
};

} // namespace catalogs
