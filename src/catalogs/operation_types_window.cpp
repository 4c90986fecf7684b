/*
 * Shows the operation types over dm_.Vid_oper in two modes chosen by Tag: a catalog
 * (prepareCatalog, Tag 0) with add, change and delete, or a picker (pick, Tag 1) whose change
 * button reads "Выбрать" and whose search box is started. A double click and the change button
 * both reach changeOrChooseType, which picks the current row in picker mode and opens the type
 * editor otherwise. After an accepted edit or a delete the dataset is closed and reopened so the
 * grid shows the list as stored.
 */
#include "catalogs/operation_types_window.h"

#include "catalogs/catalog_actions.h"
#include "catalogs/operation_type_editor.h"
#include "db/data_module.h"
#include "platform/data/afterwards.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/search_box.h"

#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

OperationTypesWindow::OperationTypesWindow(db::DataModule &dm, QWidget *parent) : ActivatedDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TForm8"), QStringLiteral("Виды операций"));

    auto *root = form::rootColumn(this);
    root->addWidget(buildGrid(), 1);
    root->addLayout(buildBottomArea());
    form::tabOrder({searchEdit, addButton, changeButton, deleteButton, exitButton, grid});
    resize(350, 420);
}

QWidget *OperationTypesWindow::buildGrid() {
    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("Виды операций"));
    source_ = new platform::DatasetModel(&dm_.Vid_oper, {{QStringLiteral("VID"), QStringLiteral("Операции"), 309}}, this);
    grid->setDataSource(source_);
    connect(grid, &platform::DataGrid::dblClick, this, &OperationTypesWindow::changeOrChooseType);
    return grid;
}

// The search box above the buttons (shown by the picker only), then the buttons.
QLayout *OperationTypesWindow::buildBottomArea() {
    // The search box is hidden in the catalog; only pick starts it.
    searchEdit = form::named<platform::SearchBox>(this, QStringLiteral("Edit1"), dm_.Vid_oper, QStringLiteral("vid"),
                                                   platform::SearchKeys::DiscardOtherKeys);
    form::accessibleName(searchEdit, QStringLiteral("Поиск по названию"));
    searchEdit->hide();

    addButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Добавить"), 75);
    changeButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Изменить"), 75);
    deleteButton = form::button(this, QStringLiteral("Button3"), QStringLiteral("Удалить"), 75);
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 75);
    form::makeDefault(addButton);
    form::cancelsWith(this, exitButton);
    connect(addButton, &QPushButton::clicked, this, &OperationTypesWindow::addType);
    connect(changeButton, &QPushButton::clicked, this, &OperationTypesWindow::changeOrChooseType);
    connect(deleteButton, &QPushButton::clicked, this, &OperationTypesWindow::deleteType);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    return form::column({searchEdit, form::buttonRow({addButton, changeButton, deleteButton}, {exitButton})});
}

void OperationTypesWindow::prepareCatalog() {
    // Button text, default and visibility are set back here because pick changes them.
    Tag = 0;
    dm_.Vid_oper.open();
    changeButton->setText(QStringLiteral("Изменить"));
    form::makeDefault(addButton);
    addButton->show();
    deleteButton->show();
}

std::optional<PickedOperationType> OperationTypesWindow::pick() {
    Tag = 1;
    dm_.Vid_oper.open();
    // Handed the undoing of the picker state: default button, search box, filter and the dataset
    // pick opened.
    platform::Afterwards afterwards([this] {
        changeButton->setDefault(false);
        searchEdit->hide();
        dm_.Vid_oper.setFiltered(false);
        dm_.Vid_oper.close();
    });
    changeButton->setText(QStringLiteral("Выбрать"));
    form::makeDefault(changeButton);
    addButton->hide();
    deleteButton->hide();
    searchEdit->startEmpty();
    // Cleared before exec so a window closed without choosing, by Exit or Escape, returns nothing.
    picked_.reset();
    exec();
    return picked_;
}

void OperationTypesWindow::activate() {
    // In catalog mode the search box is hidden, so focus is left where it is.
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void OperationTypesWindow::addType() {
    editor->prepareToAdd();
    // Only an accepted editor re-reads the list; a cancelled one leaves it as it was.
    if (showChild(editor) == QDialog::Accepted) rereadTypes();
}

void OperationTypesWindow::rereadTypes() {
    platform::guarded([this] {
        dm_.Vid_oper.close();
        dm_.Vid_oper.open();
    });
}

void OperationTypesWindow::changeOrChooseType() {
    if (Tag == 1)
        chooseType();
    else
        editCurrentType();
}

// An empty list hands back an empty name and id 0, which the editor's save refuses.
void OperationTypesWindow::chooseType() {
    platform::guarded([this] {
        const platform::Dataset &types = dm_.Vid_oper;
        PickedOperationType type;
        // A closed or empty dataset leaves id 0 and an empty name, and the window still accepts.
        if (types.isOpen() && !types.isEmpty()) {
            type.typeId = types.field(QStringLiteral("ID")).asInt64();
            type.name = types.field(QStringLiteral("VID")).asString().trimmed();
        }
        picked_ = type;
        accept();
    });
}

// On an empty list the editor opens with an empty name: saving it is refused, and a name
// typed there renames no type.
void OperationTypesWindow::editCurrentType() {
    platform::guarded([this] {
        const platform::Dataset &types = dm_.Vid_oper;
        // A closed dataset opens no editor.
        if (!types.isOpen()) return;
        editor->prepareToEdit(
            {types.field(QStringLiteral("ID")).asInt64(), types.field(QStringLiteral("VID")).asString().trimmed()});
        if (showChild(editor) == QDialog::Accepted) rereadTypes();
    });
}

void OperationTypesWindow::deleteType() {
    platform::guarded([this] {
        platform::Dataset &types = dm_.Vid_oper;
        if (!types.isOpen()) return;
        if (!platform::questionBox(QStringLiteral("Удалить вид операции?"), QStringLiteral("Удаление"))) return;
        // The question is asked even for an empty list; then nothing is deleted but the list is
        // still re-read.
        if (!types.isEmpty()) deleteOperationType(dm_, types.field(QStringLiteral("ID")).asInt64());
        types.close();
        types.open();
    });
}

} // namespace catalogs
