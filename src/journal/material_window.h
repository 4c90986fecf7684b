#pragma once

#include "platform/data/dataset.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class DataGrid;
class DatasetModel;
class LookupList;
} // namespace platform

namespace db {
class DataModule;
}

namespace journal {

// The material window (TForm24, "Материал"): what one entry consumed of one goods item,
// from which batch. It suggests the quantity from the entry's product: its mass per piece,
// or for RAL paints its paint quantity per piece, times the entry's quantity.
class MaterialWindow : public QDialog {
    Q_OBJECT
public:
    explicit MaterialWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // Shows the window modally for the entry entryId of the product productId, whose
    // quantity the entry dialog shows as entryQuantity. Answers whether a material row was
    // recorded. Afterwards no goods are chosen and the quantity box shows "0".
    bool recordFor(qint64 entryId, qint64 productId, const QString &entryQuantity);

    // Consumption per piece of the chosen goods for the entry's product, to 4 decimals.
    double ConsumptionFactor = 0;

    platform::Dataset v_cmn_gds_in;   // goods that may be consumed
    platform::Dataset v_id_cons_use;  // batches of the chosen goods (parameter id)
    platform::Dataset gds_attr;       // attributes of the entry's product (parameter id)

    platform::LookupList *goodsList;  // LCB_id_gds_use "ТМЦ"
    QLineEdit *quantityEdit;          // Edit7 "Расход"
    QLabel *batchesLabel;             // Label3
    platform::DataGrid *batchGrid;    // DBGrid1
    QPushButton *recordButton;        // Button1 "Запись"
    QPushButton *cancelButton;        // Button2 "Отмена"

public slots:
    // Goods chosen (drop-down closed, or the list left): their batches and the suggested
    // quantity.
    void goodsChosen();
    // "Запись" or a double-click on a batch.
    void recordMaterial();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLayout *buildGoods();
    QLayout *buildBatches();
    QLayout *buildButtons();

    db::DataModule &dm_;
    platform::DatasetModel *batchSource_;
    qint64 entryId_ = 0;
    QString entryQuantity_;
    bool shown_ = false;
};

} // namespace journal
