#pragma once

#include "catalogs/picks.h"

#include "platform/widgets/activated_dialog.h"
#include "platform/widgets/search_box.h"

class QPushButton;

namespace platform {
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {

// The worker picker (TForm5, "Список рабочих"): the enterprise's employees with their
// current positions, narrowed as the user types the beginning of a name. The entry
// dialog chooses the worker of an entry and the persons of its brigade here.
class WorkerPicker : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit WorkerPicker(db::DataModule &dm, QWidget *parent = nullptr);

    // Opens Workers, shows the window as picker with an empty search box and waits for
    // the user. chosen: "Выбрать" or a double-click (also on an empty list); worker: the
    // person under the cursor when there was one. Workers is left open: the caller closes
    // it as it needs. A list that cannot be read throws DbError to the caller.
    WorkerChoice pick();

    // 0 from the window's activation on, 1 once the user has chosen.
    int Chosen = 0;

    platform::DataGrid *grid;
    QPushButton *addButton;    // never shown
    QPushButton *chooseButton; // "Выбрать"
    QPushButton *deleteButton; // never shown
    platform::SearchBox *searchEdit;
    QPushButton *exitButton;

public slots:
    void activate() override;
    void chooseWorker();

private:
    QWidget *buildGrid();
    QLayout *buildBottomRow();

    db::DataModule &dm_;
    platform::DatasetModel *source_;
    std::optional<PickedWorker> picked_;
};

} // namespace catalogs
