#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class DataModule;
}

namespace catalogs {

// The type editor (TForm9): the name of a new operation type, or of the type being
// renamed. The opener sets the caption, the mode and the name box.
class OperationTypeEditor : public QDialog {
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

public slots:
    void activate();
    void saveType();

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::DataModule &dm_;
};

} // namespace catalogs
