#pragma once

#include "db/connection_text.h"
#include "db/data_module.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace catalogs {
class NormsWindow;
class OperationEditor;
class OperationTypeEditor;
class OperationTypesWindow;
class OperationsWindow;
class ProductPicker;
class ProductionCalendarWindow;
class WorkerPicker;
} // namespace catalogs
namespace journal {
class EntryDialog;
class HistoryWindow;
class JournalWindow;
class MaterialWindow;
} // namespace journal
namespace login {
class LoginWindow;
}
namespace reports {
class ReportsWindow;
class TimesheetWindow;
} // namespace reports

namespace app {

using db::ConnectionDefaults;
using db::DataModule;

// The form of a printed report's layout (TForm15, TForm16, ...), created at start-up under
// its form name. It is never shown: the layout itself is the report definition that the
// timesheet and reports windows build and preview (reports/report_layouts.h).
class ReportLayoutForm : public QDialog {
    Q_OBJECT
public:
    ReportLayoutForm(const QString &formName, QWidget *parent = nullptr);
};

// Every window of the program, created once at start-up in a fixed order and hidden
// between uses. The composition root creates them, owns them and wires who opens whom;
// windows never reach each other through here.
struct Forms {
    DataModule *DataModule6 = nullptr;
    journal::JournalWindow *Form1 = nullptr;
    login::LoginWindow *Form23 = nullptr; // login, the main window
    catalogs::ProductPicker *Form3 = nullptr;
    catalogs::OperationsWindow *Form4 = nullptr;
    catalogs::WorkerPicker *Form5 = nullptr;
    catalogs::OperationTypesWindow *Form8 = nullptr;
    catalogs::OperationTypeEditor *Form9 = nullptr;
    catalogs::OperationEditor *Form10 = nullptr;
    journal::EntryDialog *Form11 = nullptr;
    reports::ReportsWindow *Form18 = nullptr;   // reports
    reports::TimesheetWindow *Form19 = nullptr; // time timesheet
    QDialog *Form21 = nullptr; // report layouts
    QDialog *Form15 = nullptr;
    QDialog *Form16 = nullptr;
    QDialog *Form17 = nullptr;
    QDialog *Form20 = nullptr;
    catalogs::NormsWindow *Form22 = nullptr;
    journal::MaterialWindow *Form24 = nullptr;
    journal::HistoryWindow *historyWindow = nullptr;
    QDialog *Form25 = nullptr; // report layout
    catalogs::ProductionCalendarWindow *Form26 = nullptr; // production calendar

    // Owners: the data module, the journal (parent of every other window but the login)
    // and the login.
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<journal::JournalWindow> journal;
    std::unique_ptr<login::LoginWindow> login;
};

Forms &forms();
inline DataModule &dm() { return *forms().DataModule6; }

// Creates every window in the start-up order; the login window is shown. arguments: the
// command line without the program name. Throws DbError when the data module cannot
// connect.
void createForms(const ConnectionDefaults &defaults, const QStringList &arguments = {});
// Destroys them (end of the program, end of a test).
void destroyForms();

// The program: start-up under one guard, the message loop, the exit code. A failed start
// (no connection) shows the error and returns a non-zero code.
int runProgram(const ConnectionDefaults &defaults, const QStringList &arguments);

} // namespace app
