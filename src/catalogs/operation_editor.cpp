/*
 * Builds and runs the dialog that adds an operation with its first minimal price or changes an
 * existing operation's product, type and stage. The opener calls prepareToAdd or prepareToEdit,
 * which set Tag to 1 or 2 and fill the boxes, then shows the dialog. The product and type boxes
 * are read-only and filled only through the pickers, which also set IzdelId and VidId.
 * saveOperation checks the boxes, builds a key of type, stage index and product, passes it to
 * addOperation or changeOperation, and accepts unless the outcome is a duplicate or a vanished
 * row.
 */
#include "catalogs/operation_editor.h"

#include "catalogs/catalog_actions.h"
#include "catalogs/operation_types_window.h"
#include "catalogs/product_picker.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "db/value_bounds.h"
#include "platform/data/db_error.h"
#include "platform/data/field_value.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/numeric_key_filter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

OperationEditor::OperationEditor(db::DataModule &dm, QWidget *parent) : ActivatedDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TForm10"));

    // The group "Цена операции": product, type, stage, price.
    auto *group = form::named<QGroupBox>(this, QStringLiteral("GroupBox1"), QStringLiteral("Цена операции"));
    // Only the group title is meant to be bold; since children inherit a widget's font, the loop
    // below gives every child the non-bold font back.
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    QLabel *productLabel = nullptr, *typeLabel = nullptr, *stageLabel = nullptr, *priceLabel = nullptr;
    productEdit = form::labelled<QLineEdit>(group, QStringLiteral("Label1"), QStringLiteral("Марка изделия"),
                                            QStringLiteral("Edit1"), &productLabel);
    productButton = form::button(group, QStringLiteral("Button3"), QStringLiteral("..."));
    typeEdit = form::labelled<QLineEdit>(group, QStringLiteral("Label2"), QStringLiteral("Операция"),
                                         QStringLiteral("Edit2"), &typeLabel);
    typeButton = form::button(group, QStringLiteral("Button4"), QStringLiteral("..."));
    stageBox = form::labelled<QComboBox>(group, QStringLiteral("Label3"), QStringLiteral("Вид"),
                                         QStringLiteral("ComboBox1"), &stageLabel);
    // The combo's index is the stage written: index 0 finished goods, index 1 blanks, as
    // saveOperation passes currentIndex into the key.
    stageBox->addItems({db::kStageFinished, db::kStageBlanks});
    priceEdit = form::labelled<QLineEdit>(group, QStringLiteral("Label4"), QStringLiteral("min Цена"),
                                          QStringLiteral("Edit3"), &priceLabel);
    QFont regular = group->font();
    regular.setBold(false);
    for (QWidget *w : std::initializer_list<QWidget *>{productLabel, productEdit, productButton, typeLabel, typeEdit,
                                                       typeButton, stageLabel, stageBox, priceLabel, priceEdit})
        w->setFont(regular);
    // Read-only and unfocusable, so product and type change only through the "..." buttons, which
    // keep each text and its id in step.
    for (QLineEdit *box : {productEdit, typeEdit}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    productButton->setFixedWidth(28);
    typeButton->setFixedWidth(28);
    // The price text is still checked against the bound when saving.
    platform::allowNumericKeys(priceEdit);
    auto *grid = new QGridLayout(group);
    grid->addWidget(productLabel, 0, 0);
    grid->addWidget(productEdit, 0, 1);
    grid->addWidget(productButton, 0, 2);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(typeEdit, 1, 1);
    grid->addWidget(typeButton, 1, 2);
    grid->addWidget(stageLabel, 2, 0);
    grid->addWidget(stageBox, 2, 1);
    grid->addWidget(priceLabel, 3, 0);
    grid->addWidget(priceEdit, 3, 1);
    grid->setColumnStretch(1, 1);
    connect(productButton, &QPushButton::clicked, this, &OperationEditor::chooseProduct);
    connect(typeButton, &QPushButton::clicked, this, &OperationEditor::chooseType);

    // Buttons.
    saveButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Записать"), 75);
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), 75);
    form::makeDefault(saveButton);
    form::cancelsWith(this, cancelButton);
    connect(saveButton, &QPushButton::clicked, this, &OperationEditor::saveOperation);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *root = form::rootColumn(this, 8, 8);
    form::addItems(root, {group, form::buttonRow({}, {saveButton, cancelButton})});
    // The product and type boxes stay out of the tab order since they take no focus.
    form::tabOrder({productButton, typeButton, stageBox, priceEdit, saveButton, cancelButton});
    resize(420, 200);
}

void OperationEditor::activate() { productButton->setFocus(); }

void OperationEditor::prepareToAdd() {
    productEdit->clear();
    typeEdit->clear();
    // IzdelId and VidId are not reset, so the last product and type stay chosen while their boxes
    // show empty; saving is refused until both boxes are filled again.
    stageBox->setCurrentIndex(0);
    priceEdit->clear();
    priceEdit->setEnabled(true);
    setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Tag = 1;
}

void OperationEditor::prepareToEdit(const OperationValue &operation) {
    setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    Tag = 2;
    productEdit->setText(operation.productMark);
    typeEdit->setText(operation.typeName);
    // Any nonzero stage maps to index 1, so a stage of 2 also shows as blanks.
    stageBox->setCurrentIndex(operation.stage == 0 ? 0 : 1);
    // In edit mode the price cannot be typed; changeOperation is not given one.
    priceEdit->setEnabled(false);
    IzdelId = operation.productId;
    VidId = operation.typeId;
    editedOperId = operation.operId;
}

void OperationEditor::chooseProduct() {
    platform::guarded([this] {
        // A cancelled pick returns nothing and leaves the box and the id as they were.
        if (const auto product = productPicker->pick()) {
            productEdit->setText(product->marka);
            IzdelId = product->productId;
        }
    });
    // Focus goes back to the product button once the picker has closed, whether or not something
    // was picked.
    activate();
}

void OperationEditor::chooseType() {
    platform::guarded([this] {
        if (const auto type = typePicker->pick()) {
            typeEdit->setText(type->name);
            VidId = type->typeId;
        }
    });
    activate();
}

// A price above what the database keeps. A text that is no number is left to the saving,
// which tells a duplicate operation first.
static bool priceAboveBound(const QString &text) {
    try {
        // An empty price passes this check, and a text that throws ConversionError is reported as
        // not above the bound.
        return !text.isEmpty() && platform::toDouble(text) > db::kMaxPrice;
    } catch (const platform::ConversionError &) {
        return false;
    }
}

void OperationEditor::saveOperation() {
    platform::guarded([this] {
        // Only the shown texts are checked; the ids behind them are not tested here.
        if (productEdit->text().trimmed().isEmpty() || typeEdit->text().trimmed().isEmpty()) {
            platform::errorBox(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        // The bound applies only when adding, since editing carries no price.
        if (Tag == 1 && priceAboveBound(priceEdit->text().trimmed())) {
            platform::errorBox(QStringLiteral("Цена не может быть больше 1 000 000!"));
            return;
        }
        const OperationKey key{VidId, stageBox->currentIndex(), IzdelId};
        const SaveOutcome outcome = Tag == 1 ? addOperation(dm_, key, priceEdit->text().trimmed())
                                             : changeOperation(dm_, editedOperId, key);
        // A duplicate or a vanished operation keeps the dialog open with what was entered; any
        // other outcome accepts.
        if (outcome == SaveOutcome::Duplicate) {
            platform::errorBox(QStringLiteral("Операция с такими параметрами уже заведена!"));
            return;
        }
        if (outcome == SaveOutcome::Gone) {
            platform::rowGoneBox();
            return;
        }
        accept();
    });
}

} // namespace catalogs
