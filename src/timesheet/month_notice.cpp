/*
 * Holds the program's single month notice, created on first use.
 */
#include "timesheet/month_notice.h"

namespace timesheet {

MonthNotice &monthNotice() {
    static MonthNotice notice;
    return notice;
}

} // namespace timesheet
