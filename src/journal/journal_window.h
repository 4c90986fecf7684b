#pragma once

#include "login/roles.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QModelIndex;
class QPainter;
class QPoint;
class QPushButton;
class QRadioButton;
class QStyleOptionViewItem;

namespace platform {
class Dataset;
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {
class OperationTypesWindow;
class OperationsWindow;
class ProductionCalendarWindow;
} // namespace catalogs
namespace reports {
class ReportsWindow;
class TimesheetWindow;
} // namespace reports

namespace journal {

class EntryDialog;
class HistoryWindow;
struct JournalState;

// The journal window (TForm1): one day's entries of one shift, the door to everything
// else. Created hidden at start-up; shown modally once somebody has logged in; closing it
// ends the program.
class JournalWindow : public QDialog {
    Q_OBJECT
public:
    explicit JournalWindow(db::DataModule &dm, QWidget *parent = nullptr);

    db::DataModule &dm() const { return dm_; }

    // Takes over who logged in: the role's rules on the buttons and menus, the journal
    // queries' mark parameter, the caption, shift 1.
    void applyLogin(const login::LoggedIn &who);

    // Shift shown (1, 2, 3, or 4 for overtime) and its journal query.
    int CurrentShift = 1;
    platform::Dataset *CurrentQuery = nullptr;
    QString UserLogin = QStringLiteral("sys");
    // The month of the journal's date is closed for payroll: nothing of it may change.
    bool MonthClosed = false;

    // Makes CurrentQuery the query of CurrentShift and returns it.
    platform::Dataset &chooseCurrentQuery();

    // Shows one of the program's windows modally from here; when it closes the journal
    // is the active window again and runs its activation.
    int showChild(QDialog *child);

    // Top row.
    QRadioButton *shift1Button, *shift2Button, *shift3Button, *overtimeButton;
    QDateEdit *dateEdit;
    QCheckBox *weekendBox;
    QLabel *closedMonthLabel; // "Месяц закрыт", shown on a day of a closed month
    // The day's entries of the shift shown.
    platform::DataGrid *grid;
    // Bottom row.
    QPushButton *addButton, *editButton, *deleteButton, *acceptButton, *cancelButton, *refreshButton, *exitButton;
    QPushButton *historyButton; // "История"
    // The grid's context menu.
    QMenu *rowMenu;
    QAction *historyAction;     // "История"
    QAction *takeBackAction;    // "Отменить приём"
    QAction *correctionAction;  // "Корректировка"
    // Menu.
    QMenuBar *mainMenu;
    QMenu *catalogsMenu;            // "Справочники"
    QAction *workersAction;         // "Рабочие"
    QAction *productsAction;        // "Изделия"
    QAction *operationTypesAction;  // "Операции"
    QAction *pricesAction;          // "Цены"
    QAction *overtimeAction;        // "Внеурочное"
    QAction *timesheetAction;       // "Табель по времени"
    QMenu *reportsMenu;             // "Отчеты"
    QAction *summaryReportsAction;  // "Сводные отчеты"
    QAction *dayHistoryAction;      // "История дня"
    QAction *exitAction;            // "Выход"

    // Windows the journal opens from its menu and its buttons; the composition root
    // (app/forms) sets them at start-up.
    catalogs::OperationTypesWindow *operationTypesWindow = nullptr; // "Операции"
    catalogs::OperationsWindow *operationsWindow = nullptr;         // "Цены"
    catalogs::ProductionCalendarWindow *calendarWindow = nullptr;   // "Внеурочное"
    reports::TimesheetWindow *timesheetWindow = nullptr;
    reports::ReportsWindow *reportsWindow = nullptr;
    EntryDialog *entryDialog = nullptr;                             // the entry dialog
    HistoryWindow *historyWindow = nullptr;                         // an entry's or a day's history

    QRadioButton *shiftButton(int shift) const;
    platform::DatasetModel *shiftSource(int shift) const;

public slots:
    // The window became the active one: back to today, every shift re-read.
    void activate();
    // A date was picked (drop-down closed, or Enter in the date box).
    void dateChosen();
    void weekendToggled();
    void shiftChosen(int shift);
    void reloadDay();
    void exitJournal();
    void deleteEntry();
    void acceptEntry();
    void rowDoubleClicked();
    // Menu "Справочники": the operation types and the operations with their prices.
    void openOperationTypes();
    void openPrices();
    // "Внеурочное": the production calendar and the surcharge factors, kept by the
    // economist and the service account, read by everybody else.
    void openProductionCalendar();
    // "Табель по времени": the timesheet of the month of the journal's date.
    void openTimesheet();
    // "Сводные отчеты": the reports, proposing the previous calendar month.
    void openSummaryReports();
    // The entry dialog: a new entry, the current entry to change, the current entry shown.
    void addEntry();
    void editEntry();
    void viewEntry();
    // The history of the entry under the cursor, and of the day and shift shown.
    void openHistory();
    void openDayHistory();
    // "Отменить приём": the acceptance of the entry under the cursor is taken back, with a reason.
    void takeBackAcceptance();
    // "Корректировка": a correction of the accepted entry under the cursor, of a closed month.
    void correctEntry();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildMenu();
    QLayout *buildTopRow();
    QWidget *buildGrid();
    QLayout *buildBottomRow();
    void applyRoleRules(login::Role role);
    // The buttons of the role, less what a closed month forbids; the "Месяц закрыт" sign.
    void applyMonthState();
    // Whether the entry under the cursor may get a correction: accepted, of a closed month, no
    // correction itself, and the user accepts entries.
    bool correctionAllowed(platform::Dataset &q) const;
    void openCorrection(qint64 original);
    void showRowMenu(const QPoint &at);
    void showEntry(bool (EntryDialog::*prepare)(const JournalState &));
    void reopenAll(bool setDate);
    bool drawMark(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx);
    // A correction's row has a background of its own.
    void paintCorrectionRow(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx);

    db::DataModule &dm_;
    login::Role role_ = login::Role::Foreman;
    platform::DatasetModel *shiftSources_[4] = {};
    QWidget *calendarPopup_ = nullptr;
    // What the role allows, before a closed month takes its part away.
    bool roleEdits_ = true;
    bool roleAccepts_ = true; // as before any login: every button on
    bool roleCloses_ = false; // closes and reopens months
};

} // namespace journal
