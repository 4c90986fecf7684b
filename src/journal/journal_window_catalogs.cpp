// The journal's menu "Справочники": the catalogs of operation types and of operations
// with their prices, each shown as catalog and its list closed again afterwards, and the
// production calendar.
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "catalogs/production_calendar_window.h"
#include "db/data_module.h"
#include "journal/journal_window.h"
#include "platform/widgets/guard.h"

#include <QDateEdit>

namespace journal {

void JournalWindow::openOperationTypes() {
    platform::guarded([this] {
        operationTypesWindow->prepareCatalog();
        showChild(operationTypesWindow);
        dm_.Vid_oper.close();
    });
}

void JournalWindow::openPrices() {
    platform::guarded([this] {
        operationsWindow->prepareCatalog();
        showChild(operationsWindow);
        dm_.Oper.close();
    });
}

void JournalWindow::openProductionCalendar() {
    if (!calendarWindow) return;
    platform::guarded([this] {
        const bool keeps = role_ == login::Role::Economist || role_ == login::Role::ServiceAccount;
        calendarWindow->prepareFor(dateEdit->date(), keeps);
        showChild(calendarWindow);
        calendarWindow->days.close();
        calendarWindow->factors.close();
    });
}

} // namespace journal
