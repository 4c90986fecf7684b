/*
 * Runs an event handler so that any exception leaving it becomes a rolled-back transaction
 * followed by an error box.
 */
#include "platform/widgets/guard.h"

#include "platform/data/connection.h"
#include "platform/data/db_error.h"
#include "platform/data/refusal.h"
#include "platform/widgets/messages.h"

namespace platform {

void showRefusal(const DbError &e) {
    const QString text = refusalMessage(e);
    // The server's text goes into the details only when it differs from the user's message, so the
    // box does not show the same text twice.
    standardErrorBox(text, e.serverText() == text ? QString() : e.serverText());
}

void guarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const DbError &e) {
        Connection::rollbackAllOpenTransactions();
        showRefusal(e);
    } catch (const ConversionError &e) {
        Connection::rollbackAllOpenTransactions();
        standardErrorBox(e.message());
    } catch (const std::exception &e) {
        Connection::rollbackAllOpenTransactions();
        standardErrorBox(QString::fromUtf8(e.what()));
    }
}

} // namespace platform
