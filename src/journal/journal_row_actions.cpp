// The journal's row actions: deleting an entry (with the worker's day in the timesheet)
// and accepting it.
#include "db/data_module.h"
#include "journal/hours_upkeep.h"
#include "journal/journal_window.h"
#include "login/role_rules.h"
#include "platform/data/dataset.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

namespace journal {

void JournalWindow::Button3Click() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        if (q.isEmpty() || q.field(QStringLiteral("ok")).asString() == QLatin1String("ok")) return;
        const QString id = q.field(QStringLiteral("id")).asString();
        if (id.isEmpty()) return;
        const bool yes = platform::questionBox(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"));
        if (yes) {
            // The timesheet is corrected for the deleted row's own worker, shift and date
            // (the picker may show another date than the rows it lists).
            const int worker = q.field(QStringLiteral("w_id")).asInt();
            const int shift = q.field(QStringLiteral("smena")).asInt();
            const QDate day = q.field(QStringLiteral("data")).asDate();
            platform::Transaction t(dm_->ADO_DB);
            dm_->DelSmena.setSql(QStringLiteral("delete from accounts_dep.smena where id=") + id);
            dm_->DelSmena.execute();
            syncTimesheetDay(*dm_, worker, shift, day);
            t.commit();
        }
        q.close();
        q.open();
    });
}

void JournalWindow::Button5Click() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        if (q.isEmpty()) return;
        if (q.field(QStringLiteral("ok")).asString() == QLatin1String("ok")) return;
        const int id = q.field(QStringLiteral("id")).asInt();
        smena_gds_use_cnt->close();
        smena_gds_use_cnt->setParam(QStringLiteral("id_smena"), id);
        smena_gds_use_cnt->open();
        if (smena_gds_use_cnt->field(QStringLiteral("id_cnt")).asInt() <= 0) {
            platform::errorBox(QStringLiteral("Не заведен расход ТМЦ!"));
            return;
        }
        smena_accept_row->setParam(QStringLiteral("id"), id);
        smena_accept_row->execute();
        const int recNo = q.recNo();
        q.close();
        q.open();
        q.setRecNo(recNo);
    });
}

void JournalWindow::DBGrid2DblClick() {
    if (login::isAcceptingUser(UserLogin)) {
        Button5Click();
        return;
    }
    // Other users see the entry in the entry dialog (view mode).
}

} // namespace journal
