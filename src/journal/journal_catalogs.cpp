// The journal's menu "Справочники": the catalogs of operation types and of operations
// with their prices, each shown as catalog and its list closed again afterwards.
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "db/data_module.h"
#include "journal/journal_window.h"
#include "platform/widgets/guard.h"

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

} // namespace journal
