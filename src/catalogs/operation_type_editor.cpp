/*
 * Runs the dialog that adds an operation type or renames one. The opener calls prepareToAdd or
 * prepareToEdit, which set Tag to 1 or 2, the caption and the name box, and then shows the dialog.
 * saveType hands the typed name to addOperationType or renameOperationType, turns an empty name, a
 * duplicate or a vanished type into a message, and accepts only otherwise.
 */
#include "catalogs/operation_type_editor.h"

#include "catalogs/catalog_actions.h"
#include "db/data_module.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QGroupBox>
#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

OperationTypeEditor::OperationTypeEditor(db::DataModule &dm, QWidget *parent) : ActivatedDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TForm9"));

    // The name.
    auto *group = form::named<QGroupBox>(this, QStringLiteral("GroupBox1"), QStringLiteral("Вид операции"));
    QLabel *label = nullptr;
    nameEdit = form::labelled<QLineEdit>(group, QStringLiteral("Label1"), QStringLiteral("Операция"),
                                         QStringLiteral("Edit1"), &label);
    // Typing stops at 128 characters, so a longer name never reaches the save.
    nameEdit->setMaxLength(128);
    group->setLayout(form::row({label, nameEdit}));

    // Buttons.
    saveButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Записать"), 75);
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), 75);
    form::makeDefault(saveButton);
    form::cancelsWith(this, cancelButton);
    connect(saveButton, &QPushButton::clicked, this, &OperationTypeEditor::saveType);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *root = form::rootColumn(this, 8, 8);
    form::addItems(root, {group, form::buttonRow({}, {saveButton, cancelButton})});
    form::tabOrder({nameEdit, saveButton, cancelButton});
    resize(360, 120);
}

void OperationTypeEditor::activate() { nameEdit->setFocus(); }

void OperationTypeEditor::prepareToAdd() {
    nameEdit->clear();
    setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Tag = 1;
}

void OperationTypeEditor::prepareToEdit(const OperationTypeValue &type) {
    setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Tag = 2;
    editedTypeId = type.typeId;
    nameEdit->setText(type.name);
}

void OperationTypeEditor::saveType() {
    platform::guarded([this] {
        // The name goes through untrimmed; deciding that it is empty is left to the save
        // functions, which answer with EmptyName.
        const SaveOutcome outcome = Tag == 1 ? addOperationType(dm_, nameEdit->text())
                                             : renameOperationType(dm_, editedTypeId, nameEdit->text());
        // Each refused outcome returns without accept, so the dialog stays open with the name as
        // typed.
        if (outcome == SaveOutcome::EmptyName) {
            platform::errorBox(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        if (outcome == SaveOutcome::Duplicate) {
            platform::errorBox(QStringLiteral("Такая операция уже заведена!"));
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
