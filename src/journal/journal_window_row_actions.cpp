// The journal's row actions as the user starts them: deleting and accepting the entry
// under the cursor, and the double-click.
#include "db/data_module.h"
#include "journal/journal_window.h"
#include "journal/entry_row_actions.h"
#include "platform/data/dataset.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

namespace journal {

void JournalWindow::deleteEntry() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        // An empty dataset, or a row whose ok field reads "ok", returns before any question is
        // asked, so this action never deletes an accepted entry.
        if (q.isEmpty() || q.field(QStringLiteral("ok")).asString() == QLatin1String("ok")) return;
        if (q.field(QStringLiteral("id")).isNull()) return;
        const qint64 id = q.field(QStringLiteral("id")).asInt64();
        if (platform::questionBox(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"))) {
            if (journal::deleteEntry(dm_, id) == DeleteOutcome::AlreadyGone)
                platform::rowGoneBox();
        }
        // The list is reloaded whatever the answer, even after No, and the cursor position is not
        // restored.
        q.close();
        q.open();
    });
}

void JournalWindow::acceptEntry() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        if (q.isEmpty()) return;
        if (q.field(QStringLiteral("ok")).asString() == QLatin1String("ok")) return;
        // When acceptEntry reports NoMaterials, the error is shown and the list is left as it was,
        // with no reload.
        if (journal::acceptEntry(dm_, q.field(QStringLiteral("id")).asInt64()) == AcceptOutcome::NoMaterials) {
            platform::errorBox(QStringLiteral("Не заведен расход ТМЦ!"));
            return;
        }
        // The row number is kept across the reload, not the entry, so the cursor lands on the same
        // position.
        const int recNo = q.recNo();
        q.close();
        q.open();
        q.setRecNo(recNo);
    });
}

void JournalWindow::rowDoubleClicked() {
    // Accepting users accept the entry on a double-click. Everyone else opens it with viewEntry.
    if (login::isAcceptingUser(UserLogin)) {
        acceptEntry();
        return;
    }
    viewEntry();
}

} // namespace journal
