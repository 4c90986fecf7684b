/*
 * Shows the data module's Oper list in two modes switched by Tag. prepareCatalog sets up the
 * catalog, with add, change, delete, and the norms on a double-click when "Цены" is ticked. pick
 * filters the list to a product, runs the dialog modally and returns what chooseOperation stored
 * in picked_. The mode and the search text together decide Oper's client filter through
 * operationsFilter and applySearchFilter, so typing replaces the filter that pick set. Changes
 * made through the editor are followed by a re-read of Oper. The Excel button runs the separate
 * XLS_Rep query, which the filter does not touch.
 */
#include "catalogs/operations_window.h"

#include "catalogs/catalog_actions.h"
#include "catalogs/norms_window.h"
#include "catalogs/operation_editor.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "exports/operations_export.h"
#include "platform/data/afterwards.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/search_box.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

namespace {

// Looks up a product's mark by id, so the picker's caption takes the mark from the products table
// rather than from the grid row.
const QString kProductMark = QStringLiteral("select marka from accounts_dep.izdel where id=:id");
// XLS_Rep: the older single price of every operation, by mark, type and stage.
const QString kOperationsExport = QStringLiteral(
    R"(select izdel.MARKA, vid_oper.VID, oper.NAIMEN, iif(naimen=0,'Готовая продукция','Заготовки') as nmn, oper.CENA, oper.id, oper.i_id,
 oper.VID as oper_vid from OPER,IZDEL,VID_OPER where OPER.i_id=IZDEL.id
and oper.vid=vid_oper.id order by izdel.marka, vid_oper.vid, oper.naimen)");

// Column order here is the grid's order. The key columns id, i_id and oper_vid, which the handlers
// read, carry false in the last field, while the shown columns carry true.
std::vector<platform::GridColumn> operationColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("MARKA"), QStringLiteral("Марка"), 180, left, true},
        {QStringLiteral("VID"), QStringLiteral("Опреция"), 243, left, true},
        {QStringLiteral("cena"), QStringLiteral("Цена (min)"), 74, right, true},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 139, left, true},
        {QStringLiteral("id"), QStringLiteral("id"), 64, right, false},
        {QStringLiteral("i_id"), QStringLiteral("i_id"), 64, right, false},
        {QStringLiteral("oper_vid"), QStringLiteral("oper_vid"), 64, right, false},
        {QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 76, right, true},
    };
}

// The client filter of the operations list: the requisition line's product and the
// typed beginning of a mark, either, both or none (empty text).
QString operationsFilter(std::optional<qint64> lineProduct, const QString &typed) {
    // Whitespace-only text counts as no search. Example: product 12 and typed text give "i_id=12
    // and " followed by the begins-with filter on marka. No product and blank text give an empty
    // string, which applySearchFilter treats as turning filtering off.
    const bool searching = !typed.trimmed().isEmpty();
    if (lineProduct && searching)
        return QStringLiteral("i_id=%1 and ").arg(*lineProduct) + platform::beginsWithFilter(QStringLiteral("marka"), typed);
    if (lineProduct) return QStringLiteral("i_id=%1").arg(*lineProduct);
    if (searching) return platform::beginsWithFilter(QStringLiteral("marka"), typed);
    return {};
}

} // namespace

// XLS_Rep is built on dm.ADO_DB with its own SQL, so exporting never moves, filters or reopens
// Oper.
OperationsWindow::OperationsWindow(db::DataModule &dm, QWidget *parent)
    : ActivatedDialog(parent), XLS_Rep(dm.ADO_DB, QStringLiteral("XLS_Rep")), dm_(dm) {
    form::window(this, QStringLiteral("TForm4"), QStringLiteral("Операции"));
    XLS_Rep.setSql(kOperationsExport);

    auto *root = form::rootColumn(this);
    root->addWidget(buildGrid(), 1);
    root->addLayout(buildBottomRow());
    // The search box comes first in the tab order, so typing a mark works as soon as the window
    // opens.
    form::tabOrder({searchEdit, exitButton, addButton, changeButton, deleteButton, excelButton, pricesBox, grid});
    resize(780, 520);
}

QWidget *OperationsWindow::buildGrid() {
    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("Операции"));
    // The model reads the data module's Oper dataset directly, so every filter, close and reopen
    // of Oper elsewhere shows up in this grid.
    source_ = new platform::DatasetModel(&dm_.Oper, operationColumns(), this);
    grid->setDataSource(source_);
    // A title wider than its column in the substitute of the window's font gets its room.
    for (int i = 0; i < source_->columnCount(); ++i)
        if (!grid->isColumnHidden(i))
            grid->setColumnWidth(i, std::max(grid->columnWidth(i), grid->horizontalHeader()->sectionSizeHint(i)));
    // A double-click goes through rowDoubleClicked, which chooses between the norms, the editor
    // and choosing the row.
    connect(grid, &platform::DataGrid::dblClick, this, &OperationsWindow::rowDoubleClicked);
    return grid;
}

QLayout *OperationsWindow::buildBottomRow() {
    addButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Добавить"), 75);
    changeButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Изменить"), 75);
    deleteButton = form::button(this, QStringLiteral("Button3"), QStringLiteral("Удалить"), 75);
    excelButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Excel"), 75);
    pricesBox = form::named<QCheckBox>(this, QStringLiteral("CheckBox1"), QStringLiteral("Цены"));
    QFont bold = pricesBox->font();
    bold.setBold(true);
    pricesBox->setFont(bold);
    searchEdit = form::named<QLineEdit>(this, QStringLiteral("Edit1"));
    form::accessibleName(searchEdit, QStringLiteral("Поиск по марке"));
    searchEdit->setMinimumWidth(150);
    platform::moveListWithArrows(searchEdit, dm_.Oper, platform::SearchKeys::DiscardOtherKeys);
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 75);
    // Enter adds in catalog mode. pick moves the default to changeButton, and prepareCatalog moves
    // it back.
    form::makeDefault(addButton);
    form::cancelsWith(this, exitButton);
    connect(addButton, &QPushButton::clicked, this, &OperationsWindow::addOperation);
    connect(changeButton, &QPushButton::clicked, this, &OperationsWindow::changeOrChooseOperation);
    connect(deleteButton, &QPushButton::clicked, this, &OperationsWindow::deleteOperation);
    connect(excelButton, &QPushButton::clicked, this, &OperationsWindow::exportToSpreadsheet);
    // Every keystroke re-filters the list, including in picker mode, where the line product is
    // kept in the filter.
    connect(searchEdit, &QLineEdit::textChanged, this, &OperationsWindow::searchChanged);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    return form::row({addButton, changeButton, deleteButton, excelButton, 8, pricesBox, 8, searchEdit, form::Stretch{},
                      exitButton});
}

// Clearing lineProduct_ together with setting Tag 0 means a search in the catalog narrows by mark
// only.
void OperationsWindow::prepareCatalog() {
    Tag = 0;
    lineProduct_.reset();
    // The picker leaves the list open: read it afresh, so that the catalog shows what
    // others have written meanwhile, starting on its first row.
    dm_.Oper.close();
    dm_.Oper.open();
    changeButton->setText(QStringLiteral("Изменить"));
    form::makeDefault(addButton);
    addButton->show();
    deleteButton->show();
}

std::optional<PickedOperation> OperationsWindow::pick(std::optional<qint64> lineProduct,
                                                      std::optional<qint64> positionOn) {
    Tag = 1;
    lineProduct_ = lineProduct;
    platform::Dataset &oper = dm_.Oper;
    // Built before the filter is set: a list that cannot be read leaves no filter behind
    // to narrow the catalog's next opening.
    platform::Afterwards afterwards([this] {
        // Runs when pick leaves, by return or by exception. Enter no longer presses "Выбрать", and
        // Oper is left unfiltered but open.
        changeButton->setDefault(false);
        dm_.Oper.setFiltered(false);
    });
    // Without a line product the filter asks for i_id=0. applySearchFilter then passes no product
    // at all, so typing a mark replaces that filter with a mark-only one.
    oper.setFilter(QStringLiteral("i_id=%1").arg(lineProduct.value_or(0)));
    oper.setFiltered(true);
    // A fresh list: operations and prices may have changed since the last choice.
    oper.close();
    oper.open();
    // positionOn only moves the cursor inside the rows the filter lets through.
    if (positionOn) oper.locate(QStringLiteral("id"), *positionOn);
    changeButton->setText(QStringLiteral("Выбрать"));
    addButton->hide();
    deleteButton->hide();
    form::makeDefault(changeButton);
    // Reset before exec, so leaving with "Выход" or Escape returns nothing.
    picked_.reset();
    exec();
    return picked_;
}

// After a child window or a new showing, a non-blank search is applied again. This is needed
// because pick sets its own product-only filter while the search box may still hold text.
void OperationsWindow::activate() {
    if (searchEdit->isVisible()) searchEdit->setFocus();
    if (!searchEdit->text().trimmed().isEmpty()) applySearchFilter();
}

void OperationsWindow::searchChanged() { applySearchFilter(); }

// Re-applying the filter in force leaves the list where it is.
void OperationsWindow::applySearchFilter() {
    platform::Dataset &oper = dm_.Oper;
    const QString filter = operationsFilter(Tag == 1 ? lineProduct_ : std::nullopt, searchEdit->text());
    if (filter.isEmpty()) {
        oper.setFiltered(false);
        return;
    }
    if (oper.filtered() && oper.filter() == filter) return;
    oper.setFilter(filter);
    oper.setFiltered(true);
}

void OperationsWindow::addOperation() {
    editor->prepareToAdd();
    // Only an accepted editor leads to a re-read. A cancelled one leaves Oper and its current row
    // as they were.
    if (showChild(editor) == QDialog::Accepted) rereadOperations();
}

void OperationsWindow::rereadOperations() {
    platform::guarded([this] {
        dm_.Oper.close();
        dm_.Oper.open();
    });
}

void OperationsWindow::changeOrChooseOperation() {
    if (Tag == 1)
        chooseOperation();
    else
        editCurrentOperation();
}

// Copies the current Oper row into the editor's value. oper_vid is the type's id, VID its name,
// and NAIMEN the stage.
void OperationsWindow::editCurrentOperation() {
    platform::guarded([this] {
        const platform::Dataset &oper = dm_.Oper;
        OperationValue operation;
        operation.operId = oper.field(QStringLiteral("id")).asInt64();
        operation.productId = oper.field(QStringLiteral("i_id")).asInt64();
        operation.productMark = oper.field(QStringLiteral("MARKA")).asString();
        operation.typeId = oper.field(QStringLiteral("oper_vid")).asInt64();
        operation.typeName = oper.field(QStringLiteral("VID")).asString();
        operation.stage = oper.field(QStringLiteral("NAIMEN")).asInt();
        editor->prepareToEdit(operation);
        if (showChild(editor) == QDialog::Accepted) rereadOperations();
    });
}

// The caption reads "mark; type; stage", the mark as the products list holds it.
void OperationsWindow::chooseOperation() {
    platform::guarded([this] {
        const platform::Dataset &oper = dm_.Oper;
        // On a closed or empty list picked_ stays reset, yet the dialog is still accepted, so pick
        // returns nothing.
        if (oper.isOpen() && !oper.isEmpty()) {
            PickedOperation op;
            op.productId = oper.field(QStringLiteral("i_id")).asInt64();
            op.operId = oper.field(QStringLiteral("id")).asInt64();
            op.stage = oper.field(QStringLiteral("NAIMEN")).asInt();
            op.price = oper.field(QStringLiteral("cena")).asDouble();
            // Example caption: "mark; type; stage text", with the mark and the type trimmed and
            // the stage text from db::stageText.
            const QString mark =
                dm_.controlValue(kProductMark, QStringLiteral("marka"), {{QStringLiteral("id"), op.productId}}).asString();
            op.caption = mark.trimmed() + QStringLiteral("; ") + oper.field(QStringLiteral("VID")).asString().trimmed() +
                         QStringLiteral("; ") + db::stageText(op.stage);
            picked_ = op;
        }
        accept();
    });
}

void OperationsWindow::deleteOperation() {
    platform::guarded([this] {
        platform::Dataset &oper = dm_.Oper;
        // The question comes first. A "no" leaves the list untouched, without a re-read.
        if (!platform::questionBox(QStringLiteral("Удалить операцию?"), QStringLiteral("Удаление"))) return;
        // An empty list has no operation to delete: the answer only re-reads it.
        if (oper.isOpen() && !oper.isEmpty()) catalogs::deleteOperation(dm_, oper.field(QStringLiteral("id")).asInt64());
        // Re-reading after the delete drops the removed row and shows changes made by others.
        oper.close();
        oper.open();
    });
}

void OperationsWindow::rowDoubleClicked() {
    // The norms open only in catalog mode with "Цены" ticked. In picker mode a double-click always
    // chooses.
    if (pricesBox->isChecked() && Tag == 0)
        openNorms();
    else
        changeOrChooseOperation();
}

void OperationsWindow::openNorms() {
    platform::guarded([this] {
        const platform::Dataset &oper = dm_.Oper;
        if (!oper.isOpen() || oper.isEmpty()) return;
        normsWindow->showFor(oper.field(QStringLiteral("id")).asInt64());
        // Once showFor returns, focus goes back to the search box and any non-blank search is
        // applied again.
        activate();
    });
}

void OperationsWindow::exportToSpreadsheet() {
    platform::guarded([this] {
        // XLS_Rep is closed when this block leaves, whether the export finished or threw.
        platform::Afterwards closer([this] { XLS_Rep.close(); });
        // Closing before opening makes the query run again, so the export sees the current table.
        XLS_Rep.close();
        XLS_Rep.open();
        exports::exportOperations(XLS_Rep);
    });
}

} // namespace catalogs
