/*
 * Checks how a database error becomes a message for the user. As the tests expect, refusalMessage
 * first looks for a rule matching both the state and the constraint that the server text names, in
 * English or Russian wording. Next it uses Russian words from the server's own message, then a
 * rule for the whole state, then one for the state's two-character class, and otherwise a fixed
 * default message. The rule table is global, so the fixture swaps in a small table and puts the
 * program's table back afterwards.
 */
#include "platform/data/refusal.h"

#include <gtest/gtest.h>

namespace {

using platform::DbError;
using platform::RefusalRule;

// A small table of the kinds of rules a program has: by constraint, by state, by class.
class RefusalRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The current table is saved first because setRefusalRules replaces it for the whole
        // program.
        saved_ = platform::refusalRules();
        // A rule is a state, a constraint name (empty matches any constraint) and a message. The
        // "08" entry is a class and matches 08006 by its first two characters.
        platform::setRefusalRules({
            {QStringLiteral("23503"), QStringLiteral("oper_vid_fkey"), QStringLiteral("Вид используется")},
            {QStringLiteral("23514"), QStringLiteral("smena_time_check"), QStringLiteral("Больше 24 часов")},
            {QStringLiteral("22003"), {}, QStringLiteral("Число слишком большое")},
            {QStringLiteral("08"), {}, QStringLiteral("Связь прервана")},
        });
    }
    // gtest runs TearDown even after a failed expectation, so the saved table always comes back.
    void TearDown() override { platform::setRefusalRules(saved_); }

private:
    std::vector<RefusalRule> saved_;
};

// The last case shows that a constraint rule counts only under its own state: smena_time_check is
// registered for 23514, so under 23503 it falls to the default. The fourth case shows that a
// constraint with no rule, under a state that has only constraint rules, falls to the default too.
TEST_F(RefusalRules, TheMessageComesFromTheConstraintThenRussianServerWordsThenTheStateThenItsClass) {
    const struct {
        const char *name;
        const char *server;
        const char *state;
        const char *message;
    } cases[] = {
        {"constraint named by an English server",
         "ERROR: update or delete on table \"vid_oper\" violates foreign key constraint \"oper_vid_fkey\" on table "
         "\"oper\";\nError while executing the query",
         "23503", "Вид используется"},
        {"constraint named by a Russian server",
         "ОШИБКА:  новая строка в отношении \"smena\" нарушает ограничение-проверку \"smena_time_check\"", "23514",
         "Больше 24 часов"},
        {"foreign key named by a Russian server",
         "ОШИБКА:  UPDATE или DELETE в таблице \"vid_oper\" нарушает ограничение внешнего ключа \"oper_vid_fkey\" таблицы "
         "\"oper\"",
         "23503", "Вид используется"},
        {"a constraint without a rule, the state without one either",
         "ERROR: new row for relation \"x\" violates check constraint \"x_check\"", "23514",
         "Сервер базы данных отказал в выполнении действия. Данные не изменены."},
        {"refusal a function raised in Russian", "ERROR: Позиция принята: изменять и удалять её нельзя;\nError while "
                                                 "executing the query",
         "55000", "Позиция принята: изменять и удалять её нельзя"},
        {"by state", "ERROR: integer out of range", "22003", "Число слишком большое"},
        {"by class", "server closed the connection unexpectedly", "08006", "Связь прервана"},
        {"the same constraint name under another state", "ERROR: violates foreign key constraint \"smena_time_check\"",
         "23503", "Сервер базы данных отказал в выполнении действия. Данные не изменены."},
    };
    // This two-argument DbError takes the server text first and then the state.
    for (const auto &c : cases) {
        const DbError e(QString::fromUtf8(c.server), QString::fromUtf8(c.state));
        EXPECT_EQ(platform::refusalMessage(e), QString::fromUtf8(c.message)) << c.name;
    }
}

// Here the program's own message comes first, then the state, then the server text. No rule knows
// 55P03, so that message is returned as it is.
TEST_F(RefusalRules, TheProgramsOwnRussianMessageStandsWhenNoRuleKnowsTheRefusal) {
    const DbError busy(QStringLiteral("Данные заняты другим пользователем, повторите позже"), QStringLiteral("55P03"),
                       QStringLiteral("ERROR: canceling statement due to lock timeout"));
    EXPECT_EQ(platform::refusalMessage(busy), QStringLiteral("Данные заняты другим пользователем, повторите позже"));
}

// The first line is kept, without the leading severity word (ERROR or FATAL) and the spaces after
// it. CONTEXT lines and the driver's closing remark are dropped.
TEST(ServerPrimaryText, KeepsTheServersFirstLineWithoutSeverityOrDriverRemarks) {
    EXPECT_EQ(platform::serverPrimaryText(QStringLiteral("ERROR:  Расход ТМЦ не может быть больше партии!\nCONTEXT: "
                                                         "PL/pgSQL function x line 5;\nError while executing the query")),
              QStringLiteral("Расход ТМЦ не может быть больше партии!"));
    EXPECT_EQ(platform::serverPrimaryText(QStringLiteral("FATAL: terminating connection due to administrator command")),
              QStringLiteral("terminating connection due to administrator command"));
}

} // namespace
