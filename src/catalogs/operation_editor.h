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

public slots:
    void activate() override;
    void chooseProduct();
    void chooseType();
    void saveOperation();

private:
    db::DataModule &dm_;
};

} // namespace catalogs
