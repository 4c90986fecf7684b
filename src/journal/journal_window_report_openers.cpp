// The journal's menu items that open the timesheet and the reports.
#include "journal/journal_window.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/guard.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"

#include <QDateEdit>

namespace journal {

// Without a timesheet window nothing happens. Otherwise the window is prepared for the date in
// dateEdit before showChild shows it, and closeViews runs only after that.
void JournalWindow::openTimesheet() {
    if (!timesheetWindow) return;
    platform::guarded([this] {
        timesheetWindow->prepareFor(dateEdit->date());
        showChild(timesheetWindow);
        timesheetWindow->closeViews();
    });
}

void JournalWindow::openSummaryReports() {
    if (!reportsWindow) return;
    // MayCloseMonths is copied from roleCloses_ on every call, before prepareFor. The report date
    // is always today's, not the journal's date.
    reportsWindow->MayCloseMonths = roleCloses_;
    reportsWindow->prepareFor(platform::Clock::today());
    showChild(reportsWindow);
}

} // namespace journal
