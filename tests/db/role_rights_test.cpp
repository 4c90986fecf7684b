// What each login may do in the database with any client, and the freezing of accepted
// entries. Every statement goes through the driver as the login itself.
#include "db_rules_fixture.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testsupport::Session;

// Entries of 5 March 2024: 1 open with one material row and a brigade row, 2 open
// without materials, 3 accepted with one material row.
class RightsFixture : public DbRulesFixture {
protected:
    // Builds the fixed state every case starts from; each action and frozen statement names
    // entries 1 to 3 by id, so the order of the three additions matters.
    void SetUp() override {
        // The base fixture runs first so the catalogs and logins exist before entries are added.
        DbRulesFixture::SetUp();
        using testsupport::Entry;
        // Entry 1 goes first so it gets id 1, entry 2 gets id 2 and entry 3 gets id 3; the asserts
        // below stop the case if the ids come out differently.
        const qint64 first = addFixtureEntry(Entry{.worker = 101, .day = kTuesday, .defects = 1});
        addFixtureEntry(Entry{.worker = 102, .day = kTuesday, .oper = 2, .pieces = 20, .price = 5});
        const qint64 accepted = addFixtureEntry(Entry{.worker = 103, .day = kTuesday, .pieces = 12});
        ASSERT_EQ(first, 1) << "the statements of the cases name entries 1 to 3";
        ASSERT_EQ(accepted, 3);
        // Entry 1 gets a material row so that accepting it can pass the materials check, and entry
        // 3 gets one so the frozen-materials rules have a row to guard.
        testsupport::add(db, testsupport::MaterialRow{.entry = first, .qty = 2.5});
        testsupport::add(db, testsupport::MaterialRow{.entry = accepted, .qty = 3});
        // Runs as the administrator, outside every login's rules. setval to 100 makes the next
        // entry id 101, so entries inserted later never take ids 1 to 3. The brigade rows cover
        // entries 1 and 3, and the 'ok' mark is written directly, which no login may do. The
        // timesheet rows are copied from the expected view.
        db.admin(QStringLiteral(R"SQL(
select setval(pg_get_serial_sequence('accounts_dep.smena', 'id'), 100);
insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1003), (3, 1002);
update accounts_dep.smena set ok = 'ok' where id = 3;
insert into accounts_dep.h_tabel(w_id, smena, month, year, d5)
  select w_id, smena, month, year, d5 from accounts_dep.v_h_tabel_expected;
)SQL"));
    }
    // The entries and their materials, to see that a refused statement changed nothing.
    std::string snapshot() const {
        // One string per entry, in id order, with its worker, pieces, time, mark and material
        // rows. Brigades, the timesheet and the catalogs are not part of it, so equal snapshots
        // show only that entries and materials are unchanged.
        return value(QStringLiteral(
            "select string_agg(concat_ws(':', s.id, s.w_id, s.kol_vo, s.time, s.ok, (select string_agg(u.id_smena || '/' "
            "|| u.f_qty_use, ',' order by u.id) from accounts_dep.smena_gds_use u where u.id_smena = s.id)), ' ' "
            "order by s.id) from accounts_dep.smena s"));
    }

};

// The actions, in the order of the letters of a rights row. `changes` marks statements
// that must change a row when they are allowed.
struct Action {
    // Readable label used in failure messages.
    const char *name;
    // Run as given, inside a transaction that is rolled back.
    const char *sql;
    // When false, only the absence of an error is checked. This holds for selects that call
    // functions and for statements whose row count says nothing about their effect.
    bool changes;
};

// There are 28 actions. Each rights string must hold exactly one letter per action, in this order;
// the test asserts the count. Adding an action means adding a letter to every case, or every later
// letter shifts onto the wrong action.
const Action kActions[] = {
    // read
    {"read entries, catalogs, timesheet and enterprise data",
     "select (select count(*) from accounts_dep.smena) + (select count(*) from accounts_dep.v_h_tabel_expected) + "
     "(select count(*) from accounts_dep.oper join accounts_dep.izdel on izdel.id = oper.i_id) + "
     "(select count(*) from accounts_dep.h_tabel) + (select count(*) from cmn_contractor.person)",
     false},
    {"read materials and requisition lines",
     "select (select count(*) from accounts_dep.show_consignment(50001)) + (select count(*) from "
     "accounts_dep.get_doc_item_caption_by_smena(1)) + (select count(*) from accounts_dep.smena_gds_use)",
     false},
    {"read an entry's and a day's history and the months closed",
     "select (select count(*) from accounts_dep.entry_history(1)) + (select count(*) from "
     "accounts_dep.day_history(date '2024-03-05', 1)) + (select count(*) from accounts_dep.month_close_log)",
     false},
    // entries
    {"add an entry",
     "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
     "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(104, 1, 1, 12.345,10, 0, "
     "to_date('05.03.2024', 'DD.MM.YYYY HH24:MI:SS'), 1, 0, 8, '06.03.2024', 'no', 0, 1, 0, 0, 0, 0) returning id",
     true},
    {"edit an open entry", "update accounts_dep.SMENA set time=7, kol_vo=11 where id=1", true},
    {"delete an open entry", "delete from accounts_dep.smena where id=2", true},
    // materials
    {"add a material row",
     "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (2, 50001, 1, "
     "700001)",
     true},
    {"remove a material row", "delete from accounts_dep.smena_gds_use where id_smena=1", true},
    // brigade
    {"add a brigade member", "insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1004)", true},
    {"divide an entry", "select accounts_dep.divide_between_person(1)", false},
    // timesheet
    {"write the timesheet",
     "insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (105, 1, 3, 2024, 8)", true},
    {"lock a timesheet row", "select accounts_dep.h_tabel_lock(101, 1, 3, 2024)", false},
    // catalogs
    {"add an operation type", "insert into accounts_dep.vid_oper(vid) values ('Контроль ОТК')", true},
    {"add an operation",
     "insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (3, 0, 3, 9.5)", true},
    {"edit a norm", "update accounts_dep.norm set price=13, norma=100 where o_id=1", true},
    // products
    {"edit a product", "update accounts_dep.izdel set nom='Кронштейн КР-100М' where id=1", true},
    // acceptance
    {"accept through the function", "select accounts_dep.smena__accept_row(1)", false},
    {"write the mark 'ok' directly", "update accounts_dep.smena set ok='ok' where id=1", true},
    {"take back an acceptance through the function",
     "select accounts_dep.smena__take_back_acceptance(3, 'не та операция')", false},
    // closing a month for payroll
    {"close a month", "select accounts_dep.close_month(2023, 1, 'расчёт')", false},
    // accepted entries
    {"edit an accepted entry", "update accounts_dep.smena set time=7 where id=3", true},
    {"delete an accepted entry", "delete from accounts_dep.smena where id=3", true},
    {"remove a material row of an accepted entry", "delete from accounts_dep.smena_gds_use where id_smena=3", true},
    // change log
    {"empty the change log", "delete from accounts_dep_audit.change_log", true},
    // storage of its own in the database
    {"create a temporary table", "create temporary table scratch(id integer)", false},
    {"store a large object", "select lo_from_bytea(0, 'megabytes'::bytea)", false},
    // the timesheet upkeep lock is taken through h_tabel_lock only
    {"lock a timesheet key directly", "select * from accounts_dep.h_tabel_lock_key for update", false},
    // a batch is held through the material rows' trigger only
    {"lock a batch key directly", "select * from accounts_dep.consignment_lock_key for update", false},
};

// A login and what it may do: one letter per action above, Y allowed, - refused
// (blanks only group the letters). A null login is a foreman made for the test: any
// name but those of the accepting users, the economist and sys is a foreman, and gets
// the rights of kolvan_foreman.
struct RightsCase {
    // Test name and label in failure messages.
    const char *name;
    // A null value makes the test create a new foreman role.
    const char *login;
    // Used to log in, and as the new role's password when login is null.
    const char *password;
    // Spaces are removed before the letters are counted and matched.
    const char *rights;
};

// gtest prints a parameter with this operator, so failures show the case name rather than raw
// bytes.
std::ostream &operator<<(std::ostream &os, const RightsCase &c) { return os << c.name; }

class RoleRightsTest : public RightsFixture, public ::testing::WithParamInterface<RightsCase> {
protected:
    // Drops only the role this case made. The drop owned step comes first because PostgreSQL
    // refuses to drop a role that still owns objects or holds privileges.
    void TearDown() override {
        if (!madeRole.isEmpty()) db.admin(QStringLiteral("drop owned by %1; drop role %1").arg(madeRole));
    }
    // Stays empty for cases with a fixed login, so TearDown drops nothing for them.
    QString madeRole;
};

TEST_P(RoleRightsTest, EachActionIsAllowedOrRefusedAsTheRoleSays) {
    const RightsCase &k = GetParam();
    // The empty string is only a placeholder. It is replaced by the made role's name below.
    QString login = QString::fromUtf8(k.login ? k.login : "");
    const QString password = QString::fromUtf8(k.password);
    if (!k.login) {
        // Roles are shared by the whole PostgreSQL cluster. Taking the last ten characters of the
        // test database's name gives each test database its own role name, so parallel runs don't
        // collide.
        madeRole = QStringLiteral("kt_foreman_") + db.name().right(10).toLower();
        // Membership in kolvan_foreman is the only source of the new role's rights. Its row of
        // letters is therefore expected to match the master row.
        db.admin(QStringLiteral("create role %1 login password '%2' in role kolvan_foreman").arg(madeRole, password));
        login = madeRole;
    }
    // For example, "YYY   YYY" becomes "YYYYYY".
    std::string rights = k.rights;
    std::erase(rights, ' ');
    // The check is ASSERT rather than EXPECT, so a miscounted string stops the case before letters
    // are matched to the wrong actions.
    ASSERT_EQ(rights.size(), std::size(kActions));

    // A single connection, logged in as the case's login, runs every action.
    Session s(db, login, password);
    // Taken before any action. Each action is rolled back, so the state must be the same at the
    // end.
    const std::string before = snapshot();
    for (size_t i = 0; i < std::size(kActions); ++i) {
        const Action &a = kActions[i];
        std::string refused;
        int changed = 0;
        {
            // The transaction is destroyed at the end of the block without a commit. Each action
            // therefore sees the fixture state, not the effects of earlier ones; deleting entry 2
            // does not hide it from later actions. A refused statement also aborts only its own
            // transaction, so the next action does not run in an aborted one.
            platform::Transaction t(s.c); // left without commit: rolled back
            try {
                // The result is the number of rows the statement changed.
                changed = s.exec(QString::fromUtf8(a.sql));
            } catch (const platform::DbError &e) {
                // Any database error counts as a refusal. Its message is kept so that an
                // unexpected refusal shows its reason in the failure output.
                refused = e.message().toStdString();
            }
        }
        // An allowed action must raise no error. If it is marked as changing rows, it must also
        // change at least one, so a statement that runs but is filtered down to zero rows still
        // fails the case.
        if (rights[i] == 'Y') {
            EXPECT_EQ(refused, "") << k.name << " may " << a.name;
            if (refused.empty() && a.changes) {
                EXPECT_GE(changed, 1) << k.name << ": " << a.name << " changed nothing";
            }
        } else {
            // A refused action only needs some error. The message is not checked here; FrozenTest
            // checks the messages.
            EXPECT_NE(refused, "") << k.name << " may not " << a.name;
        }
    }
    // Every action was rolled back, so entries and materials must match the snapshot taken before
    // the loop.
    EXPECT_EQ(snapshot(), before);
}

// The letters follow the groups of kActions. For sys, the acceptance group Y-Y means it may accept
// and take back through the functions but may not write the mark directly. Its frozen group ---
// and log group - mean even sys cannot touch accepted entries or the change log. Its storage group
// Y- allows a temporary table but refuses a large object. The economist may read and close a month
// only. The last three logins may read and accept or take back only.
INSTANTIATE_TEST_SUITE_P(
    Logins, RoleRightsTest,
    ::testing::Values(
        //                                              read  entry  mat  brig  time  catalog prod accept month frozen log  store keys
        RightsCase{"sys", "sys", "tovlamu",            "YYY   YYY    YY   YY    YY    YYY     Y    Y-Y    Y     ---    -    Y-   --"},
        RightsCase{"master", "master", "master1",      "YYY   YYY    YY   YY    YY    YYY     -    ---    -     ---    -    Y-   --"},
        RightsCase{"new_foreman", nullptr, "brigadir7", "YYY   YYY    YY   YY    YY    YYY     -    ---    -     ---    -    Y-   --"},
        RightsCase{"econom", "econom", "econom1",      "YYY   ---    --   --    --    ---     -    ---    Y     ---    -    --   --"},
        RightsCase{"ulvemina", "ulvemina", "ulvemina1", "YYY   ---    --   --    --    ---     -    Y-Y    -     ---    -    --   --"},
        RightsCase{"zarolova", "zarolova", "zarolova1", "YYY   ---    --   --    --    ---     -    Y-Y    -     ---    -    --   --"},
        RightsCase{"kestrova", "kestrova", "kestrova1", "YYY   ---    --   --    --    ---     -    Y-Y    -     ---    -    --   --"}),
    [](const ::testing::TestParamInfo<RightsCase> &i) { return std::string(i.param.name); });

// An accepted entry stays as it is, whoever writes; and only acceptance writes the mark.
struct FrozenCase {
    // Test name, printed by the operator below and used to name the generated test.
    const char *name;
    const char *login;
    const char *password;
    // Statement expected to be refused.
    const char *sql;
    // Text the refusal message must contain; a substring, not the whole message.
    const char *message;
};

// Lets gtest print the case by its name.
std::ostream &operator<<(std::ostream &os, const FrozenCase &c) { return os << c.name; }

class FrozenTest : public RightsFixture, public ::testing::WithParamInterface<FrozenCase> {};

// The statement must fail with the case's message. Comparing snapshots then shows that the refusal
// left entries and materials as they were.
TEST_P(FrozenTest, IsRefusedAndChangesNothing) {
    const FrozenCase &k = GetParam();
    const std::string before = snapshot();
    Session s(db, QString::fromUtf8(k.login), QString::fromUtf8(k.password));
    EXPECT_THAT(s.refusal(QString::fromUtf8(k.sql)), ::testing::HasSubstr(k.message));
    EXPECT_EQ(snapshot(), before);
}

// These messages are matched as substrings. kMaterialFrozen is also the expected refusal of the
// race case in which the acceptance commits first.
const char kEntryFrozen[] = "Позиция принята: изменять и удалять её нельзя";
const char kMaterialFrozen[] = "Позиция принята: изменять её расход ТМЦ нельзя";
const char kMarkReserved[] = "Отметку ставит только приёмка позиции";
const char kNewEntryMark[] = "Новая позиция вносится с отметкой 'no'";
const char kBrigadeFrozen[] = "Позиция принята: изменять её бригаду нельзя";
const char kOperationNamed[] = "Операция указана в принятых позициях";

// Entry 3 is the accepted one, and entries 1 and 2 are open. Deleting all of 5 March's entries
// hits entry 3, so the whole statement is refused and entries 1 and 2 also survive. Material and
// brigade rows are refused in both directions, moved into entry 3 or out of it. Operation 1 is
// guarded because an accepted entry names it. The mark cases target the open entries 1 and 2, and
// a new entry's mark must be 'no', not null.
INSTANTIATE_TEST_SUITE_P(
    Statements, FrozenTest,
    ::testing::Values(
        FrozenCase{"SysEditsAnAcceptedEntry", "sys", "tovlamu", "update accounts_dep.SMENA set time=7 where id=3",
                   kEntryFrozen},
        FrozenCase{"SysReopensAnAcceptedEntry", "sys", "tovlamu", "update accounts_dep.smena set ok='no' where id=3",
                   kEntryFrozen},
        FrozenCase{"SysDeletesAnAcceptedEntry", "sys", "tovlamu", "delete from accounts_dep.smena where id=3",
                   kEntryFrozen},
        FrozenCase{"ForemanEditsAnAcceptedEntry", "master", "master1",
                   "update accounts_dep.smena set kol_vo=20 where id=3", kEntryFrozen},
        FrozenCase{"ForemanDeletesTheDaysEntries", "master", "master1",
                   "delete from accounts_dep.smena where data='05.03.2024'", kEntryFrozen},
        FrozenCase{"ForemanAddsMaterialToAnAcceptedEntry", "master", "master1",
                   "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (3, "
                   "50001, 1, 700001)",
                   kMaterialFrozen},
        FrozenCase{"SysChangesMaterialOfAnAcceptedEntry", "sys", "tovlamu",
                   "update accounts_dep.smena_gds_use set f_qty_use=0 where id_smena=3", kMaterialFrozen},
        FrozenCase{"SysRemovesMaterialOfAnAcceptedEntry", "sys", "tovlamu",
                   "delete from accounts_dep.smena_gds_use where id_smena=3", kMaterialFrozen},
        FrozenCase{"ForemanMovesMaterialIntoAnAcceptedEntry", "master", "master1",
                   "update accounts_dep.smena_gds_use set id_smena=3 where id_smena=1", kMaterialFrozen},
        FrozenCase{"SysMovesMaterialOutOfAnAcceptedEntry", "sys", "tovlamu",
                   "update accounts_dep.smena_gds_use set id_smena=1 where id_smena=3", kMaterialFrozen},
        // The brigade of an accepted entry is frozen with it.
        FrozenCase{"ForemanAddsABrigadeMemberToAnAcceptedEntry", "master", "master1",
                   "insert into accounts_dep.person_temp(id_smena, id_person) values (3, 1004)", kBrigadeFrozen},
        FrozenCase{"SysRemovesTheBrigadeOfAnAcceptedEntry", "sys", "tovlamu",
                   "delete from accounts_dep.person_temp where id_smena=3", kBrigadeFrozen},
        FrozenCase{"ForemanMovesABrigadeRowIntoAnAcceptedEntry", "master", "master1",
                   "update accounts_dep.person_temp set id_smena=3 where id_smena=1", kBrigadeFrozen},
        FrozenCase{"ForemanReplacesABrigadeMemberOfAnAcceptedEntry", "master", "master1",
                   "update accounts_dep.person_temp set id_person=1004 where id_smena=3", kBrigadeFrozen},
        // What an accepted entry's operation is stays as it was.
        FrozenCase{"ForemanGivesTheOperationAnotherProduct", "master", "master1",
                   "update accounts_dep.oper set i_id=3 where id=1", kOperationNamed},
        FrozenCase{"SysGivesTheOperationAnotherType", "sys", "tovlamu", "update accounts_dep.oper set vid=3 where id=1",
                   kOperationNamed},
        FrozenCase{"ForemanGivesTheOperationAnotherStage", "master", "master1",
                   "update accounts_dep.oper set naimen=1 where id=1", kOperationNamed},
        // A product's mass, printed for accepted entries, is a number.
        FrozenCase{"SysSetsANaNMass", "sys", "tovlamu", "update accounts_dep.izdel set massa='NaN' where id=1",
                   "izdel_massa_check"},
        FrozenCase{"SysSetsAnInfiniteMass", "sys", "tovlamu",
                   "update accounts_dep.izdel set massa='infinity' where id=1", "izdel_massa_check"},
        FrozenCase{"SysSetsANegativeMass", "sys", "tovlamu", "update accounts_dep.izdel set massa=-1 where id=1",
                   "izdel_massa_check"},
        FrozenCase{"SysSetsAMassAboveTheBound", "sys", "tovlamu",
                   "update accounts_dep.izdel set massa=100001 where id=1", "izdel_massa_check"},
        // The mark changes through acceptance only: no login writes it, sys included.
        // "да" would be drawn as accepted yet stay editable; "ta" and null would hide
        // the entry from every journal.
        FrozenCase{"ForemanWritesTheMark", "master", "master1", "update accounts_dep.smena set ok='ok' where id=1",
                   kMarkReserved},
        FrozenCase{"SysWritesTheMark", "sys", "tovlamu", "update accounts_dep.smena set ok='ok' where id=1",
                   kMarkReserved},
        FrozenCase{"ForemanWritesDa", "master", "master1", "update accounts_dep.smena set ok='да' where id=1",
                   kMarkReserved},
        FrozenCase{"ForemanWritesTa", "master", "master1", "update accounts_dep.smena set ok='ta' where id=2",
                   kMarkReserved},
        FrozenCase{"SysClearsTheMark", "sys", "tovlamu", "update accounts_dep.smena set ok=null where id=2",
                   kMarkReserved},
        FrozenCase{"ForemanInsertsAnAcceptedEntry", "master", "master1",
                   "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena, time, ok) values "
                   "(104, 1, 1, 12.345, 10, '05.03.2024', 1, 8, 'ok')",
                   kNewEntryMark},
        FrozenCase{"SysInsertsAnEntryMarkedDa", "sys", "tovlamu",
                   "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena, time, ok) values "
                   "(104, 1, 1, 12.345, 10, '05.03.2024', 1, 8, 'да')",
                   kNewEntryMark},
        FrozenCase{"ForemanInsertsAnEntryWithoutMark", "master", "master1",
                   "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena, time, ok) values "
                   "(104, 1, 1, 12.345, 10, '05.03.2024', 1, 8, null)",
                   kNewEntryMark}),
    [](const ::testing::TestParamInfo<FrozenCase> &i) { return std::string(i.param.name); });

// A type's name may be corrected though accepted entries name it; an operation named by
// open entries only may be given another product, and its entries follow it.
TEST_F(RightsFixture, CorrectionsThatKeepAcceptedEntriesAsTheyWere) {
    // Both changes are allowed for a foreman. The first renames type 1 although an accepted entry
    // names it through its operation. The second moves operation 2, which only open entry 2 names.
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // The result is 1 because exactly one catalog row is renamed.
    EXPECT_EQ(master.exec(QStringLiteral("update accounts_dep.vid_oper set vid='Покраска изделий' where id=1")), 1);
    // The change log keeps the old name and the new one, so the rename can be traced even though
    // accepted entries now show the new name.
    EXPECT_EQ(value(QStringLiteral("select old_row->>'vid' || ' > ' || (new_row->>'vid') from "
                                   "accounts_dep_audit.change_log where table_name='vid_oper' and operation='UPDATE'")),
              "Покраска > Покраска изделий");
    // Changing the product of operation 2 is allowed because no accepted entry names it.
    EXPECT_EQ(master.exec(QStringLiteral("update accounts_dep.oper set i_id=3 where id=2")), 1);
    // Entry 2 now shows product 3, so an entry follows its operation's product.
    EXPECT_EQ(value(QStringLiteral("select i_id from accounts_dep.smena where id=2")), "3");
}

TEST_F(RightsFixture, ANewEntryIsMarkedNoAndAStoredMarkStaysAsItIs) {
    // The administrator writes a mark other than 'no' directly, which no login may do, to set up
    // an entry marked before the mark rules applied.
    db.admin(QStringLiteral("update accounts_dep.smena set ok = 'да' where id = 2"));
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // The insert leaves out the ok column, so the mark comes from the table's rules rather than
    // the statement.
    platform::Command add(master.c);
    add.setSql(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena, time) "
                              "values (104, 1, 1, 12.345, 10, '05.03.2024', 1, 8) returning id, ok"));
    add.execute();
    // The returning clause shows that the omitted mark was stored as 'no'.
    EXPECT_EQ(add.returned(QStringLiteral("ok")).asString(), QStringLiteral("no"));
    // An entry marked before keeps its mark and stays editable: only 'ok' freezes.
    EXPECT_EQ(master.exec(QStringLiteral("update accounts_dep.smena set time=7, ok=ok where id=2")), 1);
    // time and ok are concatenated, so time 7 and the kept mark read as one string.
    EXPECT_EQ(value(QStringLiteral("select time || ok from accounts_dep.smena where id=2")), "7да");
}

TEST_F(RightsFixture, AcceptanceNeedsAnExistingEntryWithMaterials) {
    // An accepting login, which has only read and accept rights in RoleRightsTest.
    Session s(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    // Entry 2 was built without material rows, so acceptance refuses it. The trailing newline
    // matches the statement as the journal sends it.
    EXPECT_THAT(s.refusal(QStringLiteral("select accounts_dep.smena__accept_row(2)\n")),
                ::testing::HasSubstr("Не заведен расход ТМЦ!"));
    // An id with no entry is refused with its own message, not accepted silently.
    EXPECT_THAT(s.refusal(QStringLiteral("select accounts_dep.smena__accept_row(999)\n")),
                ::testing::HasSubstr("Запись 999 не найдена"));
    // Neither refusal changed a mark: entries 1 and 2 are still open and entry 3 is still
    // accepted.
    EXPECT_EQ(value(QStringLiteral("select string_agg(id || ok, ' ' order by id) from accounts_dep.smena")),
              "1no 2no 3ok");

    // The journal's own statement, with its parameter.
    platform::Command accept(s.c);
    // A named parameter, bound below, as the journal binds it.
    accept.setSql(QStringLiteral("select accounts_dep.smena__accept_row(:id)\n"));
    accept.setParam(QStringLiteral("id"), 1);
    accept.execute();
    // Entry 1 has a material row from the fixture, so it is accepted, and only its mark changes.
    EXPECT_EQ(value(QStringLiteral("select string_agg(id || ok, ' ' order by id) from accounts_dep.smena")),
              "1ok 2no 3ok");
    // A second acceptance of an already accepted entry must not fail.
    accept.execute(); // accepting twice leaves the entry as it is
    EXPECT_EQ(value(QStringLiteral("select ok from accounts_dep.smena where id=1")), "ok");
    // Only one UPDATE row is expected for entry 1, so the repeated acceptance writes nothing to
    // the log. The log names the session's login, not the owner of the function.
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws('|', operation, db_user, old_row->>'ok', "
                                   "new_row->>'ok'), ' ') from accounts_dep_audit.change_log where row_id=1 and operation='UPDATE' and "
                                   "table_name='smena'")),
              "UPDATE|ulvemina|no|ok")
        << "the log names the accepting user, though the change ran with the owner's rights";
}

// An acceptance and the removal of the entry's last material row at the same time: the
// second waits for the first and then sees its result, so an entry is never accepted
// without materials and an accepted entry never loses them.
struct RaceCase {
    // Test name and printed label.
    const char *name;
    // Login and statement of the action that holds its transaction open until the check.
    const char *firstLogin, *firstPassword, *firstSql;
    // Login and statement of the action started in another thread while the first is still
    // uncommitted.
    const char *secondLogin, *secondPassword, *secondSql;
    // Text the second action's refusal must contain.
    const char *secondRefusal;
    // Format is the mark, a space, then the count of material rows, for example "no 0" or "ok 1".
    const char *after; // mark of entry 1 and its material rows
};

// Lets gtest print the case by its name.
std::ostream &operator<<(std::ostream &os, const RaceCase &c) { return os << c.name; }

class AcceptanceRaceTest : public RightsFixture, public ::testing::WithParamInterface<RaceCase> {};

// The first action's locks are held until commit. The second runs on its own connection in another
// thread, so it has to wait on those locks before its checks can see the committed result.
TEST_P(AcceptanceRaceTest, TheLaterActionSeesTheEarlierOne) {
    const RaceCase &k = GetParam();
    Session first(db, QString::fromUtf8(k.firstLogin), QString::fromUtf8(k.firstPassword));
    // The transaction stays open until the commit below, so the first statement's changes and
    // locks are held while the second action starts.
    platform::Transaction t(first.c);
    first.exec(QString::fromUtf8(k.firstSql));

    // Atomic because the main thread reads it while the second thread may be writing it.
    std::atomic<bool> secondDone{false};
    // Only written by the second thread. It is read after join, which orders the write before the
    // read.
    std::string secondRefusal = "(not run)";
    // The session is created inside the thread, so that connection is used by this thread alone.
    std::thread second([&] {
        Session s(db, QString::fromUtf8(k.secondLogin), QString::fromUtf8(k.secondPassword));
        secondRefusal = s.refusal(QString::fromUtf8(k.secondSql));
        secondDone = true;
    });
    // If the second action were not blocked, it would finish within this wait and the next check
    // would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(secondDone) << "the second action waits for the first";
    // Committing releases the first action's locks. The second action then continues and sees the
    // committed state.
    t.commit();
    second.join();

    // The final state of entry 1 shows that exactly one of the two actions took effect.
    EXPECT_THAT(secondRefusal, ::testing::HasSubstr(k.secondRefusal));
    EXPECT_EQ(value(QStringLiteral("select ok || ' ' || (select count(*) from accounts_dep.smena_gds_use where "
                                   "id_smena=1) from accounts_dep.smena where id=1")),
              k.after);
}

// MaterialRemovedFirst: the only material row of entry 1 goes first, so the waiting acceptance
// finds no materials and is refused, leaving "no 0". AcceptedFirst: the acceptance commits first,
// so the waiting deletion meets a frozen entry, leaving "ok 1".
INSTANTIATE_TEST_SUITE_P(
    Orders, AcceptanceRaceTest,
    ::testing::Values(
        RaceCase{"MaterialRemovedFirst", "master", "master1", "delete from accounts_dep.smena_gds_use where id_smena=1",
                 "kestrova", "kestrova1", "select accounts_dep.smena__accept_row(1)", "Не заведен расход ТМЦ!",
                 "no 0"},
        RaceCase{"AcceptedFirst", "kestrova", "kestrova1", "select accounts_dep.smena__accept_row(1)", "master",
                 "master1", "delete from accounts_dep.smena_gds_use where id_smena=1", kMaterialFrozen, "ok 1"}),
    [](const ::testing::TestParamInfo<RaceCase> &i) { return std::string(i.param.name); });

} // namespace
