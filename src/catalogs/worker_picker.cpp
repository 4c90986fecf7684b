/*
 * Builds a modal list of the workers in dm_.Workers, with a name and position grid, a search box
 * bound to the "fio" field and a bottom row where only the choose and exit buttons are shown.
 * pick() opens the dataset, resets the window's widgets and runs it with exec(). A double-click in
 * the grid or the choose button reaches chooseWorker, which copies the current row into picked_,
 * sets Chosen to 1 and accepts. activate() sets Chosen back to 0, and exit or cancel rejects
 * without touching it, so pick reports a choice only when chooseWorker ran.
 */
#include "catalogs/worker_picker.h"

#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/search_box.h"

#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

WorkerPicker::WorkerPicker(db::DataModule &dm, QWidget *parent) : ActivatedDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TForm5"), QStringLiteral("Список рабочих"));

    auto *root = form::rootColumn(this);
    root->addWidget(buildGrid(), 1);
    root->addLayout(buildBottomRow());

    form::tabOrder({searchEdit, chooseButton, exitButton, grid});
    resize(690, 480);
}

QWidget *WorkerPicker::buildGrid() {
    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("Список рабочих"));
    source_ = new platform::DatasetModel(&dm_.Workers,
                                         {
                                             {QStringLiteral("fio"), QStringLiteral("ФИО"), 373},
                                             {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 277},
                                         },
                                         this);
    grid->setDataSource(source_);
    // A double-click takes the same path as the choose button, so it also accepts on an empty
    // list.
    connect(grid, &platform::DataGrid::dblClick, this, &WorkerPicker::chooseWorker);
    return grid;
}

QLayout *WorkerPicker::buildBottomRow() {
    addButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Добавить"), 75);
    chooseButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Выбрать"), 75);
    deleteButton = form::button(this, QStringLiteral("Button3"), QStringLiteral("Удалить"), 75);
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 75);
    // The add and delete buttons are created and placed in the row but hidden here, and pick hides
    // the delete button again on each call.
    addButton->hide();
    deleteButton->hide();
    searchEdit = form::named<platform::SearchBox>(this, QStringLiteral("Edit1"), dm_.Workers, QStringLiteral("fio"),
                                                   platform::SearchKeys::DiscardOtherKeys);
    form::accessibleName(searchEdit, QStringLiteral("Поиск по ФИО"));
    searchEdit->setMinimumWidth(250);
    connect(chooseButton, &QPushButton::clicked, this, &WorkerPicker::chooseWorker);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // The exit button also acts as the dialog's cancel, which rejects and leaves Chosen at 0.
    form::cancelsWith(this, exitButton);
    return form::row({addButton, chooseButton, deleteButton, searchEdit, form::Stretch{}, exitButton});
}

WorkerChoice WorkerPicker::pick() {
    dm_.Workers.open();
    // Each call resets the choose button's label, default status and visibility, hides delete and
    // empties the search box before the window is shown.
    chooseButton->setText(QStringLiteral("Выбрать"));
    form::makeDefault(chooseButton);
    chooseButton->show();
    deleteButton->hide();
    searchEdit->startEmpty();
    // Clearing the previous result keeps a worker from an earlier run from coming back when this
    // run chooses on an empty list.
    picked_.reset();
    exec();
    WorkerChoice choice;
    choice.chosen = Chosen == 1;
    // On a choice from a closed or empty list, chosen is true but worker stays empty.
    if (choice.chosen) choice.worker = picked_;
    return choice;
}

void WorkerPicker::activate() {
    Chosen = 0;
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

// A personnel code that is not a whole number stops the choice with the conversion
// error: nothing is handed back, and the window stays open.
void WorkerPicker::chooseWorker() {
    platform::guarded([this] {
        platform::Dataset &w = dm_.Workers;
        // With no current row, nothing is read, but the choice still counts and the dialog still
        // accepts.
        if (w.isOpen() && !w.isEmpty()) {
            PickedWorker worker;
            worker.fio = w.field(QStringLiteral("fio")).asString().trimmed();
            // The id is read as text and converted, unlike p_id, which is read as a number.
            worker.workerId = platform::toInt64(w.field(QStringLiteral("id")).asString());
            worker.personId = w.field(QStringLiteral("p_id")).asInt64();
            picked_ = worker;
        }
        // Chosen is set before accept() so that pick, reading it after exec() returns, sees the
        // choice.
        Chosen = 1;
        accept();
    });
}

} // namespace catalogs
