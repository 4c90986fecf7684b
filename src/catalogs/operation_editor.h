#pragma once

#include "platform/widgets/activated_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace db {
class DataModule;
}

namespace catalogs {

class OperationTypesWindow;
class ProductPicker;

// The operation editor (TForm10): adds an operation with its first price, or changes
// the product, type and stage of one. The opener sets the caption, the mode and the
// boxes; product and type come from their pickers.
// The operation an editor changes: its product and type, with the texts the editor shows
// for them, and its stage (naimen: 0 finished goods, otherwise blanks).
struct OperationValue {
    qint64 operId = 0;
    qint64 productId = 0;
    QString productMark;
    qint64 typeId = 0;
    QString typeName;
    int stage = 0;
};

class OperationEditor : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit OperationEditor(db::DataModule &dm, QWidget *parent = nullptr);

    // 1 add, 2 edit.
    int Tag = 1;
    // The product and the operation type of the operation being written; they keep
    // their values between uses.
    qint64 IzdelId = 0;
    qint64 VidId = 0;
    // The operation being changed (edit mode).
    qint64 editedOperId = 0;

    QLineEdit *productEdit;       // "Марка изделия", read-only
    QPushButton *productButton;   // "..."
    QLineEdit *typeEdit;          // "Операция", read-only
    QPushButton *typeButton;      // "..."
    QComboBox *stageBox;          // "Вид"
    QLineEdit *priceEdit;         // "min Цена"
    QPushButton *saveButton;      // "Записать"
    QPushButton *cancelButton;    // "Отмена"

    // Set at start-up.
    ProductPicker *productPicker = nullptr;     // TForm3
    OperationTypesWindow *typePicker = nullptr; // TForm8

    // Ready the editor for a new operation (the product and the type chosen last stay
    // chosen, their boxes empty), or for changing `operation` (its price is not changed
    // here); the opener then shows it. It is accepted once the operation is written; the
    // opener re-reads its list then.
    void prepareToAdd();
    void prepareToEdit(const OperationValue &operation);

public slots:
    void activate() override;
    void chooseProduct();
    void chooseType();
    void saveOperation();

private:
    db::DataModule &dm_;
};

} // namespace catalogs
