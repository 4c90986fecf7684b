#pragma once

#include <QString>

// The statements that read the hours timesheet (accounts_dep.h_tabel) for the windows. The
// statements that write it belong to the upkeep and the rebuild beside them.
namespace timesheet {

// One month of the timesheet of shift 1, 2 or 3 (parameters mnth, yea): the worker's
// name, the row, and summ, the month's hours.
QString hTabelShiftQuery(int shift);
// One month of the timesheet, all shifts (overtime too) added per worker: fio, w_id,
// sd1 … sd31 in name order (parameters mnth, yea); two workers who share one name stay two
// rows. Read by the printed timesheet and its export.
QString hTabelQuery();

} // namespace timesheet
