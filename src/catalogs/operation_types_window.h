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

class OperationTypeEditor;

// The operation types (TForm8, "Виды операций"): the catalog opened from the journal's
// menu "Операции", where types are added, renamed and deleted, and the type picker of
// the operation editor.
class OperationTypesWindow : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit OperationTypesWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // Catalog mode: Tag 0, Vid_oper open, "Изменить", "Добавить" and "Удалить" shown.
    // The opener shows the window and closes Vid_oper afterwards.
    void prepareCatalog();

    // Picker mode: shows the types with a search box and waits. The type chosen with
    // "Выбрать" (Enter) or a double-click (an empty name and id 0 when the list was
    // empty), nothing when the window was left otherwise.
    // Afterwards the search box is hidden, the list unfiltered and Vid_oper closed.
    std::optional<PickedOperationType> pick();

    // 0 catalog, 1 picker.
    int Tag = 0;

    platform::DataGrid *grid;
    platform::SearchBox *searchEdit;
    QPushButton *addButton;    // "Добавить"
    QPushButton *changeButton; // "Изменить", or "Выбрать" in picker mode
    QPushButton *deleteButton; // "Удалить"
    QPushButton *exitButton;   // "Выход"

    // The type editor (TForm9), set at start-up.
    OperationTypeEditor *editor = nullptr;

public slots:
    void activate() override;
    void addType();
    // "Изменить" in catalog mode, "Выбрать" in picker mode (also the double-click).
    void changeOrChooseType();
    void deleteType();

private:
    QWidget *buildGrid();
    QLayout *buildBottomArea();
    void editCurrentType();
    void chooseType();
    // After the editor wrote a type.
    void rereadTypes();

    db::DataModule &dm_;
    platform::DatasetModel *source_;
    std::optional<PickedOperationType> picked_;
};

} // namespace catalogs
