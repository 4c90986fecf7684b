// Closing a month for payroll, taking back an acceptance and corrections of a closed
// month, as every login meets them in plain SQL.
#include "db_rules_fixture.h"
#include "db/refusals.h"
#include "platform/data/connection.h"
#include "platform/data/refusal.h"
#include "support/builders.h"
#include "support/case_names.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

using testsupport::add;
using testsupport::Entry;
using testsupport::MaterialRow;
using testsupport::Session;

// A login's name and password, used to open a Session as that database user.
struct Login {
    const char *name;
    const char *password;
};

// The four logins each refusal case is tried with, so a rule that holds for one role but not
// another shows up as a failed case named after the login.
const Login kLogins[] = {
    {"sys", "tovlamu"}, {"master", "master1"}, {"econom", "econom1"}, {"ulvemina", "ulvemina1"}};

// Helpers shared by the month-close tests: `db` and `value` come from DbRulesFixture, and each
// test builds its own entries before closing March.
class MonthCloseTest : public DbRulesFixture {
protected:
    // Adds an entry already marked accepted and returns its id, which later statements splice into
    // their SQL with `%1` or `$CLOSED`.
    qint64 acceptedEntry(const Entry &e) { return testsupport::addAccepted(db, e); }
    // Closes March 2024 as the economist with the reason 'расчёт зарплаты'. That reason reappears
    // as the first row expected in the close log. close_month refuses while March has unaccepted
    // entries, so callers accept their March entries first.
    void closeMarch() {
        Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
        econom.exec(QStringLiteral("select accounts_dep.close_month(2024, 3, 'расчёт зарплаты')"));
    }
    // The rows a refused change must leave as they were.
    std::string state() const {
        // Joins four readings into one string: entries as id:date:quantity:ok, material use
        // quantities, the number of brigade rows, and timesheet day 5 per worker and month.
        // concat_ws skips a null string_agg from an empty table, and count(*) gives 0 there. Equal
        // strings before and after a refused statement mean nothing was written.
        return value(QStringLiteral(
            "select concat_ws(' | ', (select string_agg(id || ':' || data || ':' || kol_vo || ':' || ok, ',' order by id) "
            "from accounts_dep.smena), (select string_agg(id || ':' || f_qty_use, ',' order by id) from "
            "accounts_dep.smena_gds_use), (select count(*) from accounts_dep.person_temp), "
            "(select string_agg(w_id || ':' || month || ':' || d5, ',' order by id) from accounts_dep.h_tabel))"));
    }
};

// The changes a closed month refuses, whoever asks. Each names the entry of 5 March
// (accepted, in the closed month) as $CLOSED and an entry of 5 April as $OPEN.
struct ClosedChange {
    // Short label, also turned into the test case name by caseName.
    const char *what;
    const char *sql;
    bool reachesTheMonth; // refused for the month itself for the writers, not first for other reasons
};

// Eleven changes to a closed month. The cases marked false all act on the accepted $CLOSED entry,
// so any refusal satisfies them. The cases marked true must, for a writer, name the closed month.
const ClosedChange kClosedChanges[] = {
    {"new entry", "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena) "
                  "values (101, 1, 1, 1, 1, date '2024-03-20', 1)", true},
    {"entry moved into it", "update accounts_dep.smena set data = date '2024-03-20' where id = $OPEN", true},
    {"entry changed", "update accounts_dep.smena set color = 3 where id = $CLOSED", false},
    {"entry deleted", "delete from accounts_dep.smena where id = $CLOSED", false},
    {"material added", "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use) "
                       "values ($CLOSED, 50001, 1)", false},
    {"brigade row added", "insert into accounts_dep.person_temp(id_smena, id_person) values ($CLOSED, 1002)", false},
    {"timesheet row written", "insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (102, 1, 3, 2024, 8)",
     true},
    {"timesheet day changed", "update accounts_dep.h_tabel set d5 = 1 where month = 3", true},
    {"month rebuilt", "delete from accounts_dep.h_tabel where month = 3 and year = 2024", true},
    {"acceptance taken back", "select accounts_dep.smena__take_back_acceptance($CLOSED, 'ошибка')", true},
    {"entry divided", "select accounts_dep.divide_between_person($CLOSED)", false},
};

// Runs EveryLoginIsRefused once per entry of kClosedChanges.
class ClosedMonthRefusalTest : public MonthCloseTest, public ::testing::WithParamInterface<ClosedChange> {};

// One accepted entry on 5 March and one unaccepted entry on 5 April exist before March is closed,
// so cases can act inside the month or try to move a row into it.
TEST_P(ClosedMonthRefusalTest, EveryLoginIsRefused) {
    const qint64 closed = acceptedEntry(Entry{.day = {2024, 3, 5}});
    const qint64 open = add(db, Entry{.day = {2024, 4, 5}});
    // Fills h_tabel so the timesheet cases that update or delete March rows find rows to act on.
    testsupport::rebuildTimesheet(db);
    closeMarch();
    // Splices the ids into the case's SQL. For example, with closed = 7 "where id = $CLOSED"
    // becomes "where id = 7".
    const QString sql = QString::fromUtf8(GetParam().sql)
                            .replace(QStringLiteral("$CLOSED"), QString::number(closed))
                            .replace(QStringLiteral("$OPEN"), QString::number(open));
    // Taken once, before any login tries, so a change let through for any one of the four logins
    // makes the final comparison fail.
    const std::string before = state();
    for (const Login &l : kLogins) {
        Session s(db, QString::fromUtf8(l.name), QString::fromUtf8(l.password));
        // refusal returns the server's refusal text, and an empty string when the statement was
        // taken. Every login must get a non-empty one.
        const std::string refused = s.refusal(sql);
        EXPECT_NE(refused, "") << l.name;
        // The writers (sys writes and accepts, the foreman writes) hear of the closed month.
        const bool writer = std::string(l.name) == "sys" ||
                            (std::string(l.name) == "master" && !QString::fromUtf8(GetParam().sql).contains("take_back"));
        // Only cases flagged reachesTheMonth must carry the exact month text "Месяц закрыт:
        // 03.2024".
        if (writer && GetParam().reachesTheMonth) {
            EXPECT_NE(refused.find("Месяц закрыт: 03.2024"), std::string::npos) << l.name << ": " << refused;
        }
    }
    // After all four attempts the rows read as before.
    EXPECT_EQ(state(), before);
    // The month is still closed; "t" is how PostgreSQL renders true as text.
    EXPECT_EQ(value(QStringLiteral("select accounts_dep.month_closed(date '2024-03-31')")), "t");
}

// Names each instance from its index and its `what` label.
INSTANTIATE_TEST_SUITE_P(Changes, ClosedMonthRefusalTest, ::testing::ValuesIn(kClosedChanges),
                         [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.what)); });

// Closing March must not spill over: master may still add entries on 1 April and on 29 February,
// which exists because 2024 is a leap year. The accepted 31 March entry sits on the closed side of
// the April boundary.
TEST_F(MonthCloseTest, TheNextMonthStaysOpen) {
    acceptedEntry(Entry{.day = {2024, 3, 31}});
    closeMarch();
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    EXPECT_EQ(master.refusal(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena) "
                                            "values (101, 1, 1, 1, 1, date '2024-04-01', 1)")),
              "");
    EXPECT_EQ(master.refusal(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena) "
                                            "values (101, 1, 1, 1, 1, date '2024-02-29', 1)")),
              "");
}

// The refusal counts the entries not accepted, in Russian, and names their days in order.
TEST_F(MonthCloseTest, CloseIsRefusedWhileEntriesAreNotAccepted) {
    // openDays are the March days that get unaccepted entries; `says` is the expected tail of the
    // refusal.
    struct Case {
        std::vector<int> openDays;
        const char *says;
    };
    // The count counts entries but each day is listed once, in date order. With {5, 5, 6, 9, 30}
    // there are five entries but four dates; {12, 5} is listed 05 before 12. The Russian noun
    // follows the number: 1 позиция, 2 позиции, 5 позиций.
    const Case cases[] = {
        {{7}, "в нём 1 непринятая позиция (07.03.2024)"},
        {{12, 5}, "в нём 2 непринятые позиции (05.03.2024, 12.03.2024)"},
        {{5, 5, 6, 9, 30}, "в нём 5 непринятых позиций (05.03.2024, 06.03.2024, 09.03.2024, 30.03.2024)"},
    };
    Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    for (const Case &c : cases) {
        // Removes the previous case's unaccepted entries so counts do not accumulate. Accepted 4
        // March entries do pile up, one per case, but they never count.
        db.admin(QStringLiteral("delete from accounts_dep.smena where ok = 'no'"));
        acceptedEntry(Entry{.day = {2024, 3, 4}});
        for (int d : c.openDays) add(db, Entry{.day = {2024, 3, d}});
        add(db, Entry{.day = {2024, 4, 1}}); // another month's entry does not count
        const std::string refused =
            econom.refusal(QStringLiteral("select accounts_dep.close_month(2024, 3, 'расчёт')"));
        // The refusal starts with the month in MM.YYYY form, followed by the count and the dates.
        EXPECT_NE(refused.find(std::string("Месяц 03.2024 не закрыт: ") + c.says), std::string::npos) << refused;
        // A refused close leaves March open.
        EXPECT_EQ(value(QStringLiteral("select accounts_dep.month_closed(date '2024-03-01')")), "f");
    }
    // None of the three refused closes wrote to the log.
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.month_close_log")), "0");
}

// Close, reopen with a reason, change, close again: each step logged with who, when and why.
TEST_F(MonthCloseTest, ReopenedMonthTakesChangesAndClosesAgain) {
    // Walks one entry through a full cycle: closed, reopened, unaccepted, edited, re-accepted,
    // closed again.
    const qint64 id = acceptedEntry(Entry{.day = {2024, 3, 5}});
    closeMarch();
    Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    // From here the economist's log rows carry this login text in app_name. closeMarch's own
    // session never set it, so concat_ws drops the null and the first expected log row has one
    // field fewer.
    econom.exec(QStringLiteral("set kolvan.login = 'Экономист Петрова'"));
    // Closing an already closed month is refused.
    EXPECT_NE(econom.refusal(QStringLiteral("select accounts_dep.close_month(2024, 3, '')")).find("уже закрыт"),
              std::string::npos);
    // A reason of only blanks counts as no reason.
    EXPECT_NE(econom.refusal(QStringLiteral("select accounts_dep.reopen_month(2024, 3, '  ')")).find("Укажите причину"),
              std::string::npos);
    econom.exec(QStringLiteral("select accounts_dep.reopen_month(2024, 3, 'ошибка в выработке')"));

    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    // Reopening alone is not enough; the accepted entry has to have its acceptance taken back
    // before master may change it.
    acceptor.exec(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'не та операция')").arg(id));
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // Sets the quantity to 8; the last check of the test reads this value.
    master.exec(QStringLiteral("update accounts_dep.smena set kol_vo = 8 where id = %1").arg(id));
    // The entry is unaccepted again, so closing is refused with a count of one.
    EXPECT_NE(econom.refusal(QStringLiteral("select accounts_dep.close_month(2024, 3, '')")).find("1 непринятая позиция"),
              std::string::npos);
    acceptor.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(id));
    econom.exec(QStringLiteral("select accounts_dep.close_month(2024, 3, 'исправлено')"));

    // Three log rows in id order: close, reopen, close, each with who, which app text and why.
    EXPECT_EQ(value(QStringLiteral(
                  "select string_agg(concat_ws('/', year, month, action, db_user, app_name, reason), ' | ' order by id) "
                  "from accounts_dep.month_close_log")),
              "2024/3/закрыт/econom/расчёт зарплаты | 2024/3/открыт/econom/Экономист Петрова/ошибка в выработке | "
              "2024/3/закрыт/econom/Экономист Петрова/исправлено");
    // Every log row has a timestamp.
    EXPECT_EQ(value(QStringLiteral("select bool_and(changed_at is not null) from accounts_dep.month_close_log")), "t");
    // The edit survives the second close, and the entry is accepted again.
    EXPECT_EQ(value(QStringLiteral("select kol_vo || ':' || ok from accounts_dep.smena where id = %1").arg(id)), "8:ok");
}

// Neither master nor the accepting login may close March, while sys can, as the next step shows.
TEST_F(MonthCloseTest, OnlyEconomistsCloseAndReopen) {
    acceptedEntry(Entry{.day = {2024, 3, 5}});
    for (const Login &l : {Login{"master", "master1"}, Login{"ulvemina", "ulvemina1"}}) {
        Session s(db, QString::fromUtf8(l.name), QString::fromUtf8(l.password));
        EXPECT_NE(s.refusal(QStringLiteral("select accounts_dep.close_month(2024, 3, '')")), "") << l.name;
    }
    Session sys(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
    sys.exec(QStringLiteral("select accounts_dep.close_month(2024, 3, '')"));
    // Once March is closed, these logins may not reopen it, and may not flip month_close or delete
    // its log directly either.
    for (const Login &l : {Login{"master", "master1"}, Login{"ulvemina", "ulvemina1"}}) {
        Session s(db, QString::fromUtf8(l.name), QString::fromUtf8(l.password));
        EXPECT_NE(s.refusal(QStringLiteral("select accounts_dep.reopen_month(2024, 3, 'x')")), "") << l.name;
        // Nor may anybody write the months' state or their log directly.
        EXPECT_NE(s.refusal(QStringLiteral("update accounts_dep.month_close set closed = false")), "") << l.name;
        EXPECT_NE(s.refusal(QStringLiteral("delete from accounts_dep.month_close_log")), "") << l.name;
    }
    // Even sys, which may close, cannot write month_close directly.
    EXPECT_NE(sys.refusal(QStringLiteral("update accounts_dep.month_close set closed = false")), "");
    // After all the refused attempts, March is still closed.
    EXPECT_EQ(value(QStringLiteral("select accounts_dep.month_closed(date '2024-03-05')")), "t");
}

// Taking back an acceptance: an accepting user's, with a reason, logged; the entry is
// editable again. No other way puts the mark back.
TEST_F(MonthCloseTest, AcceptanceIsTakenBackOnlyThroughItsFunction) {
    // master may not take back an acceptance, and sys may not clear the ok mark by a plain update;
    // the function is the only path.
    const qint64 id = acceptedEntry(Entry{.day = {2024, 3, 5}});
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    EXPECT_NE(master.refusal(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'x')").arg(id)), "");
    Session sys(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
    EXPECT_NE(sys.refusal(QStringLiteral("update accounts_dep.smena set ok = 'no' where id = %1").arg(id)), "");
    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    acceptor.exec(QStringLiteral("set kolvan.login = 'Ульвемина'"));
    // An empty reason is refused with its own message.
    EXPECT_NE(acceptor.refusal(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, '')").arg(id))
                  .find("Укажите причину отмены приёма"),
              std::string::npos);
    acceptor.exec(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'не тот рабочий')").arg(id));
    // A second take-back fails because the entry is no longer accepted.
    EXPECT_NE(acceptor.refusal(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'ещё раз')").arg(id))
                  .find("Позиция не принята"),
              std::string::npos);
    // Taking back the acceptance makes the entry editable for master: the worker changes and ok
    // reads 'no'.
    master.exec(QStringLiteral("update accounts_dep.smena set w_id = 102 where id = %1").arg(id));
    EXPECT_EQ(value(QStringLiteral("select w_id || ':' || ok from accounts_dep.smena where id = %1").arg(id)), "102:no");
    // Filters out log rows written under the role this query runs as, leaving the single take-back
    // row of the accepting login.
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws('/', action, db_user, app_name, reason), ' | ' order by id) "
                                   "from accounts_dep.acceptance_log where entry_id = %1 and db_user <> current_user")
                        .arg(id)),
              "приём отменён/ulvemina/Ульвемина/не тот рабочий");
}

// Corrections: signed differences only on a correction, the original's worker, product,
// operation and price, no hours, and the original with its corrections never below zero.
TEST_F(MonthCloseTest, CorrectionRules) {
    // The original entry has 10 pieces and 2 defects, is accepted in March, and March is then
    // closed. Corrections go into April.
    const qint64 orig = acceptedEntry(Entry{.day = {2024, 3, 5}, .pieces = 10, .defects = 2});
    closeMarch();
    // refusal is the expected fragment of the refusal text; an empty string means the insert must
    // be taken.
    struct Case {
        const char *what;
        Entry e;
        const char *refusal; // empty: taken
    };
    // Cases run in order and depend on each other. -11 from 10 gives -1; -3 defects from 2 gives
    // -1; -9 leaves 1 piece with 2 defects. Then -3 and (-7, -2) bring the totals to 0 and 0, so
    // the later -1 is refused. The case without an original is refused by a constraint whose name
    // starts "smena_".
    const Case cases[] = {
        {"negative without original", Entry{.day = {2024, 4, 2}, .pieces = -1, .hours = 0}, "smena_"},
        {"below zero", Entry{.day = {2024, 4, 2}, .pieces = -11, .hours = 0, .correctionOf = orig}, "уходит ниже нуля"},
        {"defects below zero", Entry{.day = {2024, 4, 2}, .pieces = 0, .defects = -3, .hours = 0, .correctionOf = orig},
         "уходит ниже нуля"},
        {"more defects than pieces", Entry{.day = {2024, 4, 2}, .pieces = -9, .defects = 0, .hours = 0, .correctionOf = orig},
         "уходит ниже нуля"},
        {"another worker", Entry{.worker = 102, .day = {2024, 4, 2}, .pieces = -1, .hours = 0, .correctionOf = orig},
         "те же, что у исходной"},
        {"another price", Entry{.day = {2024, 4, 2}, .pieces = -1, .price = 1, .hours = 0, .correctionOf = orig},
         "те же, что у исходной"},
        {"with hours", Entry{.day = {2024, 4, 2}, .pieces = -1, .hours = 2, .correctionOf = orig}, "smena_correction_hours_check"},
        {"in the closed month", Entry{.day = {2024, 3, 29}, .pieces = -1, .hours = 0, .correctionOf = orig}, "Месяц закрыт"},
        {"minus three", Entry{.day = {2024, 4, 2}, .pieces = -3, .hours = 0, .correctionOf = orig}, ""},
        {"minus the rest", Entry{.day = {2024, 4, 3}, .pieces = -7, .defects = -2, .hours = 0, .correctionOf = orig}, ""},
        {"one more below zero", Entry{.day = {2024, 4, 4}, .pieces = -1, .hours = 0, .correctionOf = orig}, "уходит ниже нуля"},
    };
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    for (const Case &c : cases) {
        const std::string refused = master.refusal(testsupport::insertStatement(c.e));
        // `*c.refusal == 0` tests for the empty string.
        if (*c.refusal == 0)
            EXPECT_EQ(refused, "") << c.what;
        else
            EXPECT_NE(refused.find(c.refusal), std::string::npos) << c.what << ": " << refused;
    }
    // 10 - 3 - 7 = 0 pieces and 2 - 0 - 2 = 0 defects across the original and its two corrections.
    EXPECT_EQ(value(QStringLiteral("select sum(kol_vo) || ':' || sum(brak) from accounts_dep.smena")), "0:0");
    // A correction of a correction is refused; a correction that takes pieces away is
    // accepted without materials, one that adds pieces is not.
    const qint64 minus = db.adminValue(QStringLiteral("select min(id) from accounts_dep.smena where corr_of is not null")).toLongLong();
    // A correction pointing at another correction is refused.
    EXPECT_NE(master.refusal(testsupport::insertStatement(
                  Entry{.day = {2024, 4, 2}, .pieces = 1, .hours = 0, .correctionOf = minus})).find("исходной позиции"),
              std::string::npos);
    // A +2 correction is allowed, since the totals go from 0 to 2.
    const qint64 plus = add(master, Entry{.day = {2024, 4, 5}, .pieces = 2, .hours = 0, .correctionOf = orig});
    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    // The -3 correction is accepted without any material rows; the +2 correction is refused for
    // lacking them.
    acceptor.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(minus));
    EXPECT_NE(acceptor.refusal(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(plus))
                  .find("Не заведен расход ТМЦ!"),
              std::string::npos);
    // A correction made takes the lowered total into account for later ones.
    EXPECT_NE(master.refusal(QStringLiteral("update accounts_dep.smena set kol_vo = -13 where id = %1").arg(plus))
                  .find("уходит ниже нуля"),
              std::string::npos);
}

// A share of a brigade divided by labour participation is corrected as that share: the
// correction names the share's worker and keeps its КТУ, and the share with its
// correction never goes below zero.
TEST_F(MonthCloseTest, AShareOfABrigadeIsCorrectedWithItsParticipation) {
    // An unaccepted 20-piece entry with one material row; the admin then sets KTU 1.5 for the
    // entry's own worker and adds worker 1002 with KTU 0.5.
    const qint64 entry = add(db, Entry{.day = {2024, 3, 5}, .pieces = 20});
    add(db, MaterialRow{.entry = entry, .qty = 2});
    db.admin(QStringLiteral("update accounts_dep.smena set ktu = 1.5 where id = %1; "
                            "insert into accounts_dep.person_temp(id_smena, id_person, ktu) values (%1, 1002, 0.5)")
                 .arg(entry));
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // Splits by KTU: 20 × 1.5 / 2 = 15 pieces stay with worker 101, and 20 × 0.5 / 2 = 5 go to a
    // new row for worker 102, as the next check reads.
    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(entry));
    // The only row for worker 102 is the share created by the division.
    const qint64 share = db.adminValue(QStringLiteral("select id from accounts_dep.smena where w_id = 102")).toLongLong();
    EXPECT_EQ(value(QStringLiteral("select string_agg(w_id || ':' || kol_vo || ':' || ktu, ' ' order by id) "
                                   "from accounts_dep.smena")),
              "101:15:1.50 102:5:0.50");
    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    // Both rows must be accepted, or closeMarch would be refused.
    for (qint64 id : {entry, share}) acceptor.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(id));
    closeMarch();

    // The limit follows the share's 5 pieces, not the entry's original 20: -6 is refused here
    // while -2 is taken below.
    EXPECT_NE(acceptor.refusal(QStringLiteral("select accounts_dep.smena__add_correction(%1, date '2024-04-02', 1, -6, 0)")
                                   .arg(share))
                  .find("уходит ниже нуля"),
              std::string::npos);
    acceptor.exec(QStringLiteral("select accounts_dep.smena__add_correction(%1, date '2024-04-02', 1, -2, 0)").arg(share));
    // The correction carries the share's worker and KTU, no time, and a price equal to the
    // share's, which the comparison renders as "t".
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws(':', w_id, kol_vo, ktu, time, cena = (select cena from "
                                   "accounts_dep.smena where id = %1)), ' ') from accounts_dep.smena where corr_of = %1")
                        .arg(share)),
              "102:-2:0.50:0:t");
    // It is never divided again.
    EXPECT_NE(master.refusal(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) "
                                            "select id, 1003 from accounts_dep.smena where corr_of = %1")
                                 .arg(share))
                  .find("Корректировку не делят на бригаду"),
              std::string::npos);
}

// What a user reads of these refusals: the program's table of refusals (or the server's
// own Russian words) over the real server's refusal, as the windows show it.
TEST_F(MonthCloseTest, RefusalsReadInRussian) {
    // Keeps the current refusal rules and puts them back at the end, so this test's switch to
    // db::refusals does not carry over to other tests.
    const auto saved = platform::refusalRules();
    platform::setRefusalRules(db::refusals());
    const qint64 orig = acceptedEntry(Entry{.day = {2024, 3, 5}, .pieces = 10});
    closeMarch();
    // A -3 correction of the accepted original, added through the admin connection, gives the
    // cases a correction row to target.
    const qint64 correction = add(db, Entry{.day = {2024, 4, 2}, .pieces = -3, .hours = 0, .correctionOf = orig});
    struct Case {
        const char *what;
        Login login;
        QString sql;
        const char *message;
        bool reopenFirst = false; // March reopened and the original's acceptance taken back
    };
    const Login master{"master", "master1"}, econom{"econom", "econom1"};
    // The last case first reopens March and takes back the original's acceptance, so its deletion
    // meets only the rule that an original with corrections stays.
    const Case cases[] = {
        {"an entry of a closed month", master,
         testsupport::insertStatement(Entry{.day = {2024, 3, 20}}), "Месяц закрыт: 03.2024"},
        {"hours on a correction", master,
         testsupport::insertStatement(Entry{.day = {2024, 4, 2}, .pieces = -1, .hours = 2, .correctionOf = orig}),
         "В корректировке нет часов: они остаются в табеле закрытого месяца!"},
        {"a correction of itself", master,
         QStringLiteral("update accounts_dep.smena set corr_of = id where id = %1").arg(correction),
         "Корректировка не может относиться к самой себе!"},
        {"a brigade for a correction", master,
         QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002)").arg(correction),
         "Корректировку не делят на бригаду: она исправляет работу одного рабочего"},
        {"reopening an open month", econom, QStringLiteral("select accounts_dep.reopen_month(2024, 5, 'x')"),
         "Месяц 05.2024 не закрыт"},
        {"closing a closed month", econom, QStringLiteral("select accounts_dep.close_month(2024, 3, 'x')"),
         "Месяц 03.2024 уже закрыт"},
        {"an original with corrections deleted after a reopening", master,
         QStringLiteral("delete from accounts_dep.smena where id = %1").arg(orig),
         "К позиции заведены корректировки. Удалить её нельзя.", true},
    };
    for (const Case &c : cases) {
        if (c.reopenFirst) {
            // One-statement sessions, opened only to reopen March and to take back the acceptance.
            Session(db, QStringLiteral("econom"), QStringLiteral("econom1"))
                .exec(QStringLiteral("select accounts_dep.reopen_month(2024, 3, 'ошибка')"));
            Session(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"))
                .exec(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'ошибка')").arg(orig));
        }
        Session s(db, QString::fromUtf8(c.login.name), QString::fromUtf8(c.login.password));
        // Every statement must throw DbError; reaching ADD_FAILURE means it was taken.
        try {
            s.exec(c.sql);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const platform::DbError &e) {
            // refusalMessage must give exactly the Russian text. On a mismatch the server's own
            // text is printed next to it.
            EXPECT_EQ(platform::refusalMessage(e).toStdString(), c.message) << c.what << ": " << e.serverText().toStdString();
        }
    }
    // Puts back the rules saved at the start of the test.
    platform::setRefusalRules(saved);
}

} // namespace
