// Refusals by the server as the user meets them in the catalog windows: each is the
// window's own Russian message naming the cause, with the server's text in the box's
// details; nothing is written.
#include "catalog_fixture.h"

#include "support/builders.h"
#include "support/case_names.h"

#include <QAction>

namespace {

using namespace catalogs_test;

class ServerRefusalsTest : public CatalogFixture {
public:
    // Deletes the type on row recNo of the operation types catalog, answering Yes.
    void deleteType(int recNo) {
        auto &j = showJournal();
        whenShown(f().Form8, [&] {
            dm().Vid_oper.setRecNo(recNo);
            f().Form8->deleteButton->click();
            f().Form8->exitButton->click();
        });
        j.operationTypesAction->trigger();
    }
    // Deletes the operation on row recNo of the operations catalog, answering Yes.
    void deleteOperation(int recNo) {
        auto &j = showJournal();
        whenShown(f().Form4, [&] {
            dm().Oper.setRecNo(recNo);
            f().Form4->deleteButton->click();
            f().Form4->exitButton->click();
        });
        j.pricesAction->trigger();
    }
    // Types text into the first norm of operation 1 in column c, leaves the cell, and
    // leaves the window.
    void typeNorm(int c, const QString &text) {
        inNorms(1, [&](catalogs::NormsWindow &w) {
            typeIntoCell(0, c, text);
            w.reject();
        });
    }
    QString catalogState() {
        return value(QStringLiteral(
            "select concat_ws(' ', (select string_agg(vid, ',' order by id) from accounts_dep.vid_oper), "
            "(select string_agg(id::text, ',' order by id) from accounts_dep.oper), "
            "(select string_agg(concat_ws('/', norma, price, prize), ',' order by id) from accounts_dep.norm))"));
    }
    const testsupport::TestDatabase &database() const { return db; }
};

struct RefusalCase {
    const char *name;
    std::function<void(ServerRefusalsTest &)> arrange; // rows and server rules the case needs
    std::function<void(ServerRefusalsTest &)> drive;   // what the user does in the window
    platform::BoxKind kind;
    const char *message;
    const char *serverWords; // in the details; empty: the window refused before the server did
};

std::ostream &operator<<(std::ostream &os, const RefusalCase &c) { return os << c.name; }

class RefusalCases : public ServerRefusalsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalCases, TheWindowNamesTheCauseInRussianAndWritesNothing) {
    const RefusalCase &c = GetParam();
    if (c.arrange) c.arrange(*this);
    const QString before = catalogState();
    messages.answerNext(true);
    c.drive(*this);

    std::vector<platform::RecordedBox> refusals;
    for (const auto &box : messages.boxes())
        if (box.kind != platform::BoxKind::Question) refusals.push_back(box);
    ASSERT_EQ(refusals.size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(refusals[0].kind, c.kind);
    EXPECT_EQ(refusals[0].text, QString::fromUtf8(c.message));
    if (*c.serverWords)
        EXPECT_TRUE(refusals[0].details.contains(QString::fromUtf8(c.serverWords))) << refusals[0].details.toStdString();
    else
        EXPECT_TRUE(refusals[0].details.isEmpty()) << refusals[0].details.toStdString();
    EXPECT_EQ(catalogState(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RefusalCases,
    ::testing::Values(
        RefusalCase{"a type that operations use", nullptr, [](ServerRefusalsTest &t) { t.deleteType(1); },
                    platform::BoxKind::StandardError, "Вид операции используется в операциях изделий. Удалить его нельзя.",
                    "oper_vid_fkey"},
        RefusalCase{"an operation that entries use",
                    [](ServerRefusalsTest &t) { testsupport::add(t.database(), testsupport::Entry{.oper = 1}); },
                    [](ServerRefusalsTest &t) { t.deleteOperation(1); }, platform::BoxKind::StandardError,
                    "Операция используется в записях журнала. Удалить её нельзя.", "smena_o_id_fkey"},
        RefusalCase{"a bonus too large for its column", nullptr,
                    [](ServerRefusalsTest &t) { t.typeNorm(2, QStringLiteral("99999999999")); },
                    platform::BoxKind::StandardError, "Число 99999999999 слишком большое!", ""},
        RefusalCase{"a quota too large for its column", nullptr,
                    [](ServerRefusalsTest &t) { t.typeNorm(0, QStringLiteral("3000000000")); },
                    platform::BoxKind::StandardError, "Число 3000000000 слишком большое!", ""},
        RefusalCase{"a negative price", nullptr, [](ServerRefusalsTest &t) { t.typeNorm(1, QStringLiteral("-1,5")); },
                    platform::BoxKind::Error, "Цена не может быть отрицательной!", ""},
        RefusalCase{"a negative quota", nullptr, [](ServerRefusalsTest &t) { t.typeNorm(0, QStringLiteral("-100")); },
                    platform::BoxKind::Error, "Норматив не может быть отрицательным!", ""},
        RefusalCase{"a negative bonus", nullptr, [](ServerRefusalsTest &t) { t.typeNorm(2, QStringLiteral("-5")); },
                    platform::BoxKind::Error, "Премия не может быть отрицательной!", ""},
        RefusalCase{"data another user changed meanwhile",
                    [](ServerRefusalsTest &t) {
                        // What a transaction at a stricter isolation level meets when another
                        // user changed the same row first.
                        t.database().admin(QStringLiteral(
                            "create function accounts_dep.t_concurrent() returns trigger language plpgsql as $$ "
                            "begin raise exception 'could not serialize access due to concurrent update' "
                            "using errcode = 'serialization_failure'; end $$; "
                            "create trigger t_concurrent before delete on accounts_dep.vid_oper "
                            "for each row execute function accounts_dep.t_concurrent()"));
                    },
                    [](ServerRefusalsTest &t) { t.deleteType(3); }, platform::BoxKind::StandardError,
                    "Данные одновременно изменил другой пользователь, повторите действие",
                    "could not serialize access"}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name)); });

} // namespace
