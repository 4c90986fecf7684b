/*
 * Records one material consumption for a journal entry: the user picks goods, sees their batches,
 * and types or accepts a suggested quantity. recordFor loads the goods and the entry product's
 * attributes, then runs the dialog modally. Each goods choice (drop-down closed, list stepped, or
 * focus leaving the list) reloads the batches and recomputes the suggestion. recordMaterial checks
 * the quantity against the current batch row and calls addMaterial, and it accepts only when that
 * succeeds. done closes the goods and batch datasets on every exit, and shown_ limits the
 * focus-out reaction to the time the dialog is up.
 */
#include "journal/material_window.h"

#include "db/data_module.h"
#include "db/value_bounds.h"
#include "journal/entry_actions.h"
#include "platform/data/field_value.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/lookup_list.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/numeric_key_filter.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace journal {

namespace form = platform::form;

namespace {

const QString kGoods =
    QStringLiteral("select id, s_group_tmc, s_code, s_caption, s_full_caption from accounts_dep.v_cmn_gds_in");
const QString kBatches = QStringLiteral("select * from accounts_dep.show_consignment(:id)");
const QString kProductAttributes =
    QStringLiteral("select id, f_mass, f_min_qty, f_color_qty from cmn_gds_and_srv.gds_attr where id=:id");

// Rounds half away from zero at the given decimal. For example, rounded(2.34567, 3) scales to
// 2345.67, rounds to 2346 and returns 2.346.
double rounded(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

} // namespace

MaterialWindow::MaterialWindow(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), v_cmn_gds_in(dm.ADO_DB, QStringLiteral("v_cmn_gds_in")),
      v_id_cons_use(dm.ADO_DB, QStringLiteral("v_id_cons_use")), gds_attr(dm.ADO_DB, QStringLiteral("gds_attr")),
      dm_(dm) {
    form::window(this, QStringLiteral("TForm24"), QStringLiteral("Материал"), form::Frame::FixedDialog);
    v_cmn_gds_in.setSql(kGoods);
    v_id_cons_use.setSql(kBatches);
    // Both parameterised queries get id 0 here, so they already have a value before recordFor or
    // goodsChosen sets a real one.
    v_id_cons_use.setParam(QStringLiteral("id"), 0);
    gds_attr.setSql(kProductAttributes);
    gds_attr.setParam(QStringLiteral("id"), 0);

    auto *root = form::rootColumn(this, 8, 6);
    root->addLayout(buildGoods());
    root->addLayout(buildBatches(), 1);
    root->addLayout(buildButtons());
    form::tabOrder({goodsList, quantityEdit, batchGrid, recordButton, cancelButton});
    setFixedSize(400, 227);
}

QLayout *MaterialWindow::buildGoods() {
    QLabel *goodsLabel = nullptr, *quantityLabel = nullptr;
    goodsList = form::labelled<platform::LookupList>(this, QStringLiteral("Label1"), QStringLiteral("ТМЦ"),
                                                     QStringLiteral("LCB_id_gds_use"), &goodsLabel);
    goodsList->setListSource(&v_cmn_gds_in, QStringLiteral("id"), QStringLiteral("s_caption"));
    // Key 0 means no goods are chosen. recordFor sets it back after each run, so every call starts
    // the same way.
    goodsList->setKeyValue(0);
    // Lets eventFilter see this list losing focus, which counts as choosing goods.
    goodsList->installEventFilter(this);
    connect(goodsList, &platform::LookupList::closedUp, this, &MaterialWindow::goodsChosen);
    // Closing the drop-down and stepping through the list both run goodsChosen.
    connect(goodsList, &platform::LookupList::stepped, this, &MaterialWindow::goodsChosen);

    quantityEdit = form::labelled<QLineEdit>(this, QStringLiteral("Label2"), QStringLiteral("Расход"),
                                             QStringLiteral("Edit7"), &quantityLabel);
    quantityEdit->setText(QStringLiteral("0"));
    platform::allowNumericKeys(quantityEdit);

    auto *grid = new QGridLayout;
    grid->addWidget(goodsLabel, 0, 0);
    grid->addWidget(goodsList, 0, 1);
    grid->addWidget(quantityLabel, 1, 0);
    grid->addWidget(quantityEdit, 1, 1, Qt::AlignLeft);
    quantityEdit->setFixedWidth(110);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLayout *MaterialWindow::buildBatches() {
    batchesLabel = form::named<QLabel>(this, QStringLiteral("Label3"), QStringLiteral("Партия - № плавки, склад, остаток"));
    batchGrid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::nameBy(batchesLabel, batchGrid);
    batchSource_ = new platform::DatasetModel(
        &v_id_cons_use,
        {{QStringLiteral("s_full_caption"), QString(), 290},
         {QStringLiteral("f_cons_qty"), QString(), 70, Qt::AlignRight | Qt::AlignVCenter}},
        this);
    batchGrid->setDataSource(batchSource_);
    batchGrid->horizontalHeader()->setVisible(false);
    // A double-click on the grid runs the same recordMaterial as the Запись button.
    connect(batchGrid, &platform::DataGrid::dblClick, this, &MaterialWindow::recordMaterial);
    return form::column({batchesLabel, batchGrid}, 2);
}

QLayout *MaterialWindow::buildButtons() {
    recordButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Запись"), 80);
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), 80);
    form::makeDefault(recordButton);
    form::cancelsWith(this, cancelButton);
    connect(recordButton, &QPushButton::clicked, this, &MaterialWindow::recordMaterial);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return form::buttonRow({}, {recordButton, cancelButton});
}

bool MaterialWindow::recordFor(qint64 entryId, qint64 productId, const QString &entryQuantity) {
    entryId_ = entryId;
    entryQuantity_ = entryQuantity;
    // Only the goods and batch lists are opened here, while gds_attr is re-read with the productId
    // of every call.
    v_cmn_gds_in.open();
    v_id_cons_use.open();
    // The attributes of the entry's product.
    gds_attr.close();
    gds_attr.setParam(QStringLiteral("id"), productId);
    gds_attr.open();
    // Set before exec, because exec blocks until done, and done clears it.
    shown_ = true;
    // The result is Accepted only when recordMaterial reaches accept(). The cancel button rejects.
    const bool recorded = exec() == QDialog::Accepted;
    goodsList->setKeyValue(0);
    quantityEdit->setText(QStringLiteral("0"));
    return recorded;
}

void MaterialWindow::goodsChosen() {
    platform::guarded([this] {
        v_id_cons_use.close();
        // A null key leaves the previous parameter in place, which is 0 at first or the last goods
        // chosen.
        if (!goodsList->keyValue().isNull()) v_id_cons_use.setParam(QStringLiteral("id"), platform::FieldValue({}, goodsList->keyValue()).asInt64());
        v_id_cons_use.open();

        // The RAL test is case-insensitive. Paint takes f_color_qty per piece and anything else
        // takes f_mass.
        const bool paint = goodsList->text().toUpper().contains(QLatin1String("RAL"));
        const double perPiece =
            gds_attr.isEmpty() ? 0 : gds_attr.field(paint ? QStringLiteral("f_color_qty") : QStringLiteral("f_mass")).asDouble();
        ConsumptionFactor = rounded(perPiece, 4);
        // For example, entry quantity 12 and f_mass 0.12346 give a factor of 0.1235 and a
        // suggestion of 12 × 0.1235 = 1.482.
        quantityEdit->setText(platform::formatNumber(rounded(platform::toDouble(entryQuantity_) * ConsumptionFactor, 4)));
    });
}

void MaterialWindow::recordMaterial() {
    platform::guarded([this] {
        // The remainder comes from the current batch row. With no batches it is 0, so any positive
        // quantity fails the batch check.
        const double left = v_id_cons_use.isEmpty() ? 0 : v_id_cons_use.field(QStringLiteral("f_cons_qty")).asDouble();
        if (goodsList->text().isEmpty()) {
            platform::errorBox(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        // An empty box counts as 0 and is refused by the zero check below.
        const QString text = quantityEdit->text().isEmpty() ? QStringLiteral("0") : quantityEdit->text();
        const double quantity = platform::toDouble(text);
        // Both sides are compared at 3 decimals, so 2.0001 against a remainder of 2.0004 passes
        // (2.000 vs 2.000). This check comes before the sign checks, so a negative amount gets
        // past it.
        if (rounded(quantity, 3) > rounded(left, 3)) {
            platform::errorBox(kBatchExceeded);
            return;
        }
        if (quantity == 0) {
            platform::errorBox(QStringLiteral("Расход ТМЦ не может быть 0!"));
            return;
        }
        if (quantity < 0) {
            platform::errorBox(QStringLiteral("Расход ТМЦ не может быть меньше 0!"));
            return;
        }
        // Reached only by positive amounts, because the zero and negative checks come first.
        if (quantity < db::kMinConsumption) {
            platform::errorBox(QStringLiteral("Расход ТМЦ не может быть меньше 0,0001!"));
            return;
        }
        if (quantity > db::kMaxPieces) {
            platform::errorBox(QStringLiteral("Расход ТМЦ не может быть больше 1 000 000!"));
            return;
        }
        const qint64 goods = platform::FieldValue({}, goodsList->keyValue()).asInt64();
        const qint64 batch = v_id_cons_use.field(QStringLiteral("id")).asInt64();
        if (addMaterial(dm_, entryId_, goods, batch, quantity) == MaterialOutcome::ExceedsBatch) {
            // Another client took from the batch meanwhile: show what is left now.
            const int recNo = v_id_cons_use.recNo();
            v_id_cons_use.close();
            v_id_cons_use.open();
            v_id_cons_use.setRecNo(recNo);
            platform::errorBox(kBatchExceeded);
            return;
        }
        // The only place the dialog is accepted, after addMaterial has stored the row.
        accept();
    });
}

void MaterialWindow::done(int result) {
    // QDialog routes accept and reject through done, so this clears shown_ on every exit, and a
    // focus-out while the dialog hides does not reload anything. gds_attr stays open because
    // recordFor reopens it.
    shown_ = false;
    v_cmn_gds_in.close();
    v_id_cons_use.close();
    QDialog::done(result);
}

// Leaving the goods list takes the goods as closing its drop-down does.
bool MaterialWindow::eventFilter(QObject *watched, QEvent *e) {
    if (watched == goodsList && e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Focus taken by the list's own drop-down, or lost when another window becomes active, is
        // not a choice. Nor is any focus-out while the dialog is not shown.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && shown_) goodsChosen();
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace journal
