/*
 * Builds every window of the program at start-up, runs the message loop and tears everything down
 * again. The data module is made first, because each window is constructed with a reference to it.
 * The journal is the parent of every window except the login, and the login is the only window
 * shown at start. `runProgram` wraps creation and the loop in one guard and turns a failure into a
 * message box and exit code 1. `destroyForms` always runs afterwards, even when creation stopped
 * partway.
 */
#include "app/forms.h"

#include "catalogs/norms_window.h"
#include "catalogs/operation_editor.h"
#include "catalogs/operation_type_editor.h"
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "catalogs/product_picker.h"
#include "catalogs/production_calendar_window.h"
#include "catalogs/worker_picker.h"
#include "journal/entry_dialog.h"
#include "journal/history_window.h"
#include "journal/journal_window.h"
#include "journal/material_window.h"
#include "login/login_window.h"
#include "db/settings_files.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "platform/data/db_error.h"
#include "platform/widgets/messages.h"

#include <QApplication>

namespace app {

// The form name becomes the dialog's Qt object name; nothing else is set on it.
ReportLayoutForm::ReportLayoutForm(const QString &formName, QWidget *parent) : QDialog(parent) {
    setObjectName(formName);
}

namespace {
// The journal's geometry in the user's settings file.
const QString kJournalGeometry = QStringLiteral("journal");
} // namespace

// A single instance for the whole process, created on first use; `destroyForms` resets it to empty
// rather than destroying it.
Forms &forms() {
    static Forms f;
    return f;
}

void createForms(const ConnectionDefaults &defaults, const QStringList &arguments) {
    Forms &f = forms();
    // The data module first: its connection opens at once with the default text.
    f.dataModule = std::make_unique<DataModule>(defaults);
    f.DataModule6 = f.dataModule.get();
    f.journal = std::make_unique<journal::JournalWindow>(*f.DataModule6);
    f.Form1 = f.journal.get();
    f.login = std::make_unique<login::LoginWindow>(*f.DataModule6, arguments);
    f.Form23 = f.login.get();

    // Every window below gets the journal as its Qt parent, so resetting `f.journal` in
    // `destroyForms` deletes them all with it.
    QWidget *main = f.Form1;
    auto layoutForm = [main](const char *name) {
        return new ReportLayoutForm(QLatin1String(name), main);
    };
    DataModule &data = *f.DataModule6;
    f.Form3 = new catalogs::ProductPicker(data, main);
    f.Form4 = new catalogs::OperationsWindow(data, main);
    f.Form5 = new catalogs::WorkerPicker(data, main);
    f.Form8 = new catalogs::OperationTypesWindow(data, main);
    f.Form9 = new catalogs::OperationTypeEditor(data, main);
    f.Form10 = new catalogs::OperationEditor(data, main);
    f.Form11 = new journal::EntryDialog(data, main);
    f.Form18 = new reports::ReportsWindow(data, main);
    f.Form19 = new reports::TimesheetWindow(data, main);
    // Report layout forms are plain dialogs that only carry their form name; each one is still
    // parented to the journal.
    f.Form21 = layoutForm("TForm21");
    f.Form15 = layoutForm("TForm15");
    f.Form16 = layoutForm("TForm16");
    f.Form17 = layoutForm("TForm17");
    f.Form20 = layoutForm("TForm20");
    f.Form22 = new catalogs::NormsWindow(data, main);
    f.Form24 = new journal::MaterialWindow(data, main);
    f.historyWindow = new journal::HistoryWindow(data, main);
    f.Form25 = layoutForm("TForm25");
    f.Form26 = new catalogs::ProductionCalendarWindow(data, main);

    // Who opens whom.
    journal::JournalWindow *journal = f.Form1;
    // The raw pointers are handed to the windows that open other windows; the windows never look
    // each other up through `Forms`.
    journal->operationTypesWindow = f.Form8;
    journal->operationsWindow = f.Form4;
    journal->calendarWindow = f.Form26;
    f.Form8->editor = f.Form9;
    f.Form4->editor = f.Form10;
    f.Form4->normsWindow = f.Form22;
    f.Form10->productPicker = f.Form3;
    f.Form10->typePicker = f.Form8;
    journal->timesheetWindow = f.Form19;
    journal->reportsWindow = f.Form18;
    journal->entryDialog = f.Form11;
    journal->historyWindow = f.historyWindow;
    f.Form11->workerPicker = f.Form5;
    f.Form11->operationsWindow = f.Form4;
    f.Form11->materialWindow = f.Form24;
    // Runs once the login succeeds. The journal is shown modally, so `exec()` returns only when it
    // closes. Its geometry is therefore restored before `exec()` and saved after it returns. An
    // empty stored geometry (first run) leaves the default size.
    f.Form23->onLoggedIn = [journal](const login::LoggedIn &who) {
        journal->applyLogin(who);
        // The journal opens where and as large as the user left it last time.
        const QByteArray geometry = db::windowGeometry(kJournalGeometry);
        if (!geometry.isEmpty()) journal->restoreGeometry(geometry);
        journal->exec();
        db::rememberWindowGeometry(kJournalGeometry, journal->saveGeometry());
    };

    // Only the login is shown; every other window stays hidden until something opens it.
    f.Form23->show();
}

// The login goes first and the data module last, because the windows were built with a reference
// to the data module. Assigning an empty `Forms` nulls the raw pointers so none points at a
// destroyed window, and `createForms` can run again, for example in the next test.
void destroyForms() {
    Forms &f = forms();
    f.login.reset();
    f.journal.reset(); // and every window it is the parent of
    f.dataModule.reset();
    f = Forms{};
}

int runProgram(const ConnectionDefaults &defaults, const QStringList &arguments) {
    int code = 0;
    try {
        createForms(defaults, arguments);
        code = QApplication::exec();
        // A non-zero exit code set on the login window overrides what the message loop returned.
        if (forms().Form23->ExitCode != 0) code = forms().Form23->ExitCode;
    } catch (const platform::DbError &e) {
        // A null data module pointer means the throw came from the data module's constructor, so
        // the message names the server and database that were tried.
        if (!forms().DataModule6) {
            // The built-in connection could not be opened: where, why, and the driver's text.
            platform::standardErrorBox(QStringLiteral("Подключение к БД отсутсвует (сервер: ") +
                                              db::serverForCaption(defaults) + QStringLiteral(", БД: ") +
                                              defaults.database + QStringLiteral(")\n") +
                                              db::connectionFailureReason(e.message()),
                                          e.message());
        } else {
            platform::standardErrorBox(e.message());
        }
        code = 1;
    } catch (const std::exception &e) {
        platform::standardErrorBox(QString::fromUtf8(e.what()));
        code = 1;
    } catch (...) {
        platform::standardErrorBox(QStringLiteral("Непредвиденная ошибка при запуске программы"));
        code = 1;
    }
    // Runs on every path, including after a partial `createForms`; resetting an empty owner does
    // nothing.
    destroyForms();
    return code;
}

} // namespace app
