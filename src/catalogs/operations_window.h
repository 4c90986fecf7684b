#pragma once

#include "catalogs/picks.h"
#include "platform/data/dataset.h"

#include "platform/widgets/activated_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {

class NormsWindow;
class OperationEditor;

// The operations with their prices (TForm4, "Операции"): every operation that has a norm,
// with its number of norms and its lowest price. The catalog opened from the journal's
// menu "Цены" (add, change, delete, the norms of an operation) and the operation picker
// of the entry dialog.
class OperationsWindow : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit OperationsWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // Catalog mode: Tag 0, Oper read afresh and on its first row, "Изменить", "Добавить"
    // and "Удалить" shown. The opener shows the window and closes Oper afterwards.
    void prepareCatalog();

    // Picker mode. lineProduct: the product of the entry's requisition line (nothing:
    // no requisition chosen, and the list starts empty until a mark is typed);
    // positionOn: the operation to start on (nothing: the first row). The operation
    // chosen with "Выбрать" (Enter) or a double-click; nothing when the list was empty
    // or the window was left otherwise. Oper stays open, unfiltered.
    std::optional<PickedOperation> pick(std::optional<qint64> lineProduct, std::optional<qint64> positionOn);

    // 0 catalog, 1 picker.
    int Tag = 0;

    platform::DataGrid *grid;
    QPushButton *addButton;    // "Добавить"
    QPushButton *changeButton; // "Изменить", or "Выбрать" in picker mode
    QPushButton *deleteButton; // "Удалить"
    QPushButton *excelButton;  // "Excel"
    QCheckBox *pricesBox;      // "Цены": a double-click opens the norms (catalog mode)
    QLineEdit *searchEdit;
    QPushButton *exitButton;   // "Выход"

    // The spreadsheet export's own query: every operation with its older single price,
    // norms or not, whatever the search box narrows the list to.
    platform::Dataset XLS_Rep;

    // Set at start-up.
    OperationEditor *editor = nullptr;    // TForm10
    NormsWindow *normsWindow = nullptr;   // TForm22

public slots:
    void activate() override;
    void searchChanged();
    void addOperation();
    // "Изменить" in catalog mode, "Выбрать" in picker mode.
    void changeOrChooseOperation();
    void deleteOperation();
    void rowDoubleClicked();
    // "Excel": the operations into a new workbook.
    void exportToSpreadsheet();

private:
    QWidget *buildGrid();
    QLayout *buildBottomRow();
    void editCurrentOperation();
    // After the editor wrote an operation.
    void rereadOperations();
    void chooseOperation();
    void openNorms();
    void applySearchFilter();

    db::DataModule &dm_;
    platform::DatasetModel *source_;
    // Picker mode: the product of the entry's requisition line, when one is chosen.
    std::optional<qint64> lineProduct_;
    std::optional<PickedOperation> picked_;
};

} // namespace catalogs
