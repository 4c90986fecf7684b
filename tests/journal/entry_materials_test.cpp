// The material window and the material section of the entry dialog.
#include "entry_fixture.h"

#include "platform/widgets/data_grid.h"

#include <QProcess>
#include <QThread>

#include <gmock/gmock.h>

namespace {

// Each helper opens the material window from inside the entry dialog, so the window sits in two
// nested modal loops, and a test's checks run in the inner one.
class MaterialsTest : public EntryFixture {
protected:
    // Chooses goods in the material window's list by name, as the drop-down does.
    static void chooseGoods(const QString &name) {
        // The list is filled with the goods when the window shows. findText gives -1 for a missing
        // name. A failed ASSERT_GE ends only this helper, not the calling test.
        auto *goods = child<platform::LookupList>(&materialWindow(), "LCB_id_gds_use");
        const int row = goods->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        goods->choose(row);
    }
    // The consumption box shows numbers with a decimal comma, as "2,5" below.
    static QLineEdit *consumption() { return child<QLineEdit>(&materialWindow(), "Edit7"); }
    // Opens the entry under the journal's cursor for editing and runs inside with the
    // material window shown from it.
    void inMaterialWindow(const std::function<void()> &inside) {
        // The outer whileShown opens the entry dialog with the journal's edit button. Its timer
        // fires inside the dialog's modal loop and only then presses Button5, which opens the
        // material window. Each window is rejected afterwards if inside left it open.
        auto &j = *app::forms().Form1;
        auto &d = dialog();
        whileShown(
            d, [&] { whileShown(materialWindow(), inside, [&] { child<QPushButton>(&d, "Button5")->click(); }); },
            [&] { j.editButton->click(); });
    }
    // One "goods/batch/quantity" triple per material row of the entry, ordered by id and joined by
    // spaces. Tests expect an empty string when the entry has no rows.
    QString materials(qint64 entry) {
        return db.adminValue(QStringLiteral("select string_agg(concat_ws('/', id_gds_use, id_cons_use, f_qty_use), ' ' "
                                            "order by id) from accounts_dep.smena_gds_use where id_smena = %1")
                                 .arg(entry));
    }
};

TEST_F(MaterialsTest, SuggestsTheProductsMassOrForRalPaintsItsPaintQuantity) {
    add({.docItem = kLine});
    openJournal();
    auto &m = materialWindow();
    inMaterialWindow([&] {
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Материал"));
        // Nothing is chosen yet, so nothing is suggested.
        EXPECT_EQ(consumption()->text(), QStringLiteral("0"));
        chooseGoods(QStringLiteral("Эмаль ПФ-115 серая"));
        EXPECT_DOUBLE_EQ(m.ConsumptionFactor, 0.25);
        EXPECT_EQ(consumption()->text(), QStringLiteral("2,5")) << "10 pieces of 0.25";
        ASSERT_EQ(m.v_id_cons_use.recordCount(), 1);
        EXPECT_EQ(m.v_id_cons_use.field(QStringLiteral("s_full_caption")).asString(), QStringLiteral("Партия № П-17, Склад ЛКМ"));
        EXPECT_EQ(m.v_id_cons_use.field(QStringLiteral("f_cons_qty")).asDouble(), 10);

        consumption()->setText(QStringLiteral("7"));
        chooseGoods(QStringLiteral("Краска ral 9016 белая"));
        EXPECT_DOUBLE_EQ(m.ConsumptionFactor, 0.1) << "\"ral\" in any case is a paint";
        EXPECT_EQ(consumption()->text(), QStringLiteral("1")) << "what was typed is overwritten";
        EXPECT_EQ(m.v_id_cons_use.field(QStringLiteral("id")).asInt64(), 700003);
    });
    // Rejecting the window clears both the suggestion and the chosen goods, so the next opening
    // starts empty.
    EXPECT_EQ(consumption()->text(), QStringLiteral("0")) << "after closing nothing is chosen";
    EXPECT_EQ(child<platform::LookupList>(&m, "LCB_id_gds_use")->text(), QString());
}

TEST_F(MaterialsTest, AProductWithoutAttributesSuggestsNothing) {
    // Operation 5 makes the entry's product 3, which has no gds_attr row. The factor stays 0 even
    // for a paint.
    add({.oper = 5, .price = 30, .docItem = kLine}); // product 3
    openJournal();
    inMaterialWindow([&] {
        chooseGoods(QStringLiteral("Краска ral 9016 белая"));
        EXPECT_EQ(materialWindow().ConsumptionFactor, 0);
        EXPECT_EQ(consumption()->text(), QStringLiteral("0"));
    });
}

// Each refusal is one save press that shows one error and leaves the window open. The batch is
// compared with the quantity rounded to 3 decimals. 10,001 exceeds the batch of 10, while 10,0004
// rounds to 10,000 and passes but is stored in full.
TEST_F(MaterialsTest, RefusesWhatTheBatchCannotGiveComparedAtThreeDecimals) {
    const qint64 id = add({.docItem = kLine});
    openJournal();
    struct Refusal {
        const char *goods;
        const char *quantity;
        const char *message;
    };
    const Refusal refusals[] = {
        {"", "1", "Все поля должны быть заполнены!"},
        {"Эмаль ПФ-115 серая", "10,001", "Расход ТМЦ не может быть больше партии!"},
        {"Эмаль ПФ-115 серая", "0", "Расход ТМЦ не может быть 0!"},
        {"Эмаль ПФ-115 серая", "00", "Расход ТМЦ не может быть 0!"},
        {"Эмаль ПФ-115 серая", "0,0", "Расход ТМЦ не может быть 0!"},
        {"Эмаль ПФ-115 серая", "", "Расход ТМЦ не может быть 0!"},
        {"Грунт ГФ-021", "1", "Расход ТМЦ не может быть больше партии!"}, // no batch at all
        {"Эмаль ПФ-115 серая", "-1", "Расход ТМЦ не может быть меньше 0!"},     // pasted: the keys refuse "-"
        {"Эмаль ПФ-115 серая", "0,00009", "Расход ТМЦ не может быть меньше 0,0001!"},
    };
    inMaterialWindow([&] {
        for (const Refusal &r : refusals) {
            // Clearing before each press makes the count of exactly one box belong to this case.
            messages.clear();
            // An empty goods name keeps whatever the previous case chose. Only the first case has
            // none chosen yet.
            if (*r.goods) chooseGoods(QString::fromUtf8(r.goods));
            consumption()->setText(QString::fromUtf8(r.quantity));
            child<QPushButton>(&materialWindow(), "Button1")->click();
            ASSERT_EQ(messages.boxes().size(), 1u) << r.goods << " " << r.quantity;
            EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(r.message)) << r.goods << " " << r.quantity;
            EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
            // A refusal leaves the window open for a correction.
            EXPECT_TRUE(materialWindow().isVisible());
        }
        // 0.0004 above the remainder is the remainder at 3 decimals.
        messages.clear();
        chooseGoods(QStringLiteral("Эмаль ПФ-115 серая"));
        consumption()->setText(QStringLiteral("10,0004"));
        child<QPushButton>(&materialWindow(), "Button1")->click();
        // An accepted save closes the window.
        EXPECT_FALSE(materialWindow().isVisible());
    });
    // The accepted save raised no box of its own.
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
    EXPECT_EQ(materials(id), QStringLiteral("50001/700001/10.0004"));

    // The batch is spent: a thousandth more is refused.
    inMaterialWindow([&] {
        chooseGoods(QStringLiteral("Эмаль ПФ-115 серая"));
        consumption()->setText(QStringLiteral("0,001"));
        child<QPushButton>(&materialWindow(), "Button1")->click();
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Расход ТМЦ не может быть больше партии!"));
    });
    EXPECT_EQ(materials(id), QStringLiteral("50001/700001/10.0004"));
}

// Two material rows are seeded, and a double-click on the batch grid records a third. The dialog's
// list then has 3 rows.
TEST_F(MaterialsTest, RecordingShowsTheRowInTheDialogAndDeletingKeepsThePosition) {
    const qint64 id = add({.docItem = kLine});
    testsupport::add(db, testsupport::MaterialRow{.entry = id, .qty = 1});
    testsupport::add(db, testsupport::MaterialRow{.entry = id, .qty = 2});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            whileShown(
                materialWindow(),
                [&] {
                    chooseGoods(QStringLiteral("Краска ral 9016 белая"));
                    materialWindow().batchGrid->dblClick(); // a double-click on the batch records
                },
                [&] { child<QPushButton>(&d, "Button5")->click(); });
            EXPECT_EQ(d.smena_gds_use.recordCount(), 3) << "the list is read again";
            // With position 2 current, each Button6 press deletes the current row without asking.
            // The cursor stays at 2, which then holds the row that followed.
            d.smena_gds_use.setRecNo(2);
            child<QPushButton>(&d, "Button6")->click();
            EXPECT_EQ(d.smena_gds_use.recordCount(), 2);
            EXPECT_EQ(d.smena_gds_use.recNo(), 2);
            EXPECT_EQ(d.smena_gds_use.field(QStringLiteral("f_qty_use")).asDouble(), 1) << "the next row";
            child<QPushButton>(&d, "Button6")->click();
            child<QPushButton>(&d, "Button6")->click();
            EXPECT_EQ(d.smena_gds_use.recordCount(), 0);
            // A press on an empty list deletes nothing and shows nothing.
            child<QPushButton>(&d, "Button6")->click(); // nothing left: nothing happens
        },
        [&] { j.editButton->click(); });
    EXPECT_EQ(messages.boxes().size(), 0u) << "no question, no error: " << messages.summary().toStdString();
    // Every deletion reached the database.
    EXPECT_EQ(materials(id), QString());
}

} // namespace

namespace {

// The window lists 10 in the batch. Another session then records 6, so the save of 5 meets only 4.
// The database refuses it, the window reads the batch again, and 4,0004 passes at 3 decimals.
TEST_F(MaterialsTest, WhatAnotherClientTookSinceTheBatchesWereListedIsRefusedByTheDatabase) {
    const qint64 id = add({.docItem = kLine});
    openJournal();
    // A second connection under another login, separate from the program's own.
    testsupport::Session other(db, QStringLiteral("master"), QStringLiteral("master1"));
    // The other foreman's entry, for worker 102, on the same line.
    const qint64 theirs = add({.worker = 102, .docItem = kLine});
    inMaterialWindow([&] {
        chooseGoods(QStringLiteral("Эмаль ПФ-115 серая"));
        EXPECT_EQ(materialWindow().v_id_cons_use.field(QStringLiteral("f_cons_qty")).asDouble(), 10);
        // Another foreman takes 6 of the 10 meanwhile.
        other.exec(testsupport::insertStatement(testsupport::MaterialRow{.entry = theirs, .qty = 6}));
        consumption()->setText(QStringLiteral("5"));
        child<QPushButton>(&materialWindow(), "Button1")->click();
        ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
        EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Error);
        EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Расход ТМЦ не может быть больше партии!"));
        EXPECT_TRUE(materialWindow().isVisible());
        // After the refusal the batch list is read again and shows what is left.
        EXPECT_EQ(materialWindow().v_id_cons_use.field(QStringLiteral("f_cons_qty")).asDouble(), 4) << "read again";
        consumption()->setText(QStringLiteral("4,0004"));
        child<QPushButton>(&materialWindow(), "Button1")->click();
        EXPECT_FALSE(materialWindow().isVisible());
    });
    EXPECT_EQ(materials(id), QStringLiteral("50001/700001/4.0004"));
}

// An outside process records 6 and keeps its transaction open for 3 seconds. The program's save of
// 5 must wait for that commit. It then sees 4 left and refuses, rather than both taking from the
// same 10.
TEST_F(MaterialsTest, TheDatabaseHoldsTheBatchWhileAnotherClientRecordsFromIt) {
    const qint64 id = add({.docItem = kLine});
    const qint64 theirs = add({.worker = 102, .docItem = kLine});
    openJournal();
    // Another client records 6 and keeps its transaction open for three seconds.
    QProcess other;
    // Runs a single psql-style command string in a separate process and connection, so its open
    // transaction really overlaps the program's save.
    other.start(testsupport::sourcePath(QStringLiteral("scripts/pg-admin")),
                {QStringLiteral("-d"), db.name(), QStringLiteral("-c"),
                 QStringLiteral("begin; %1; select pg_sleep(3); commit;")
                     .arg(testsupport::insertStatement(testsupport::MaterialRow{.entry = theirs, .qty = 6}))});
    ASSERT_TRUE(other.waitForStarted());
    inMaterialWindow([&] {
        chooseGoods(QStringLiteral("Эмаль ПФ-115 серая"));
        // Once the other client has recorded and holds the batch: it is then in its sleep. A session
        // merely marked active may not have reached its insert yet.
        const QString holding = QStringLiteral("select count(*) from pg_stat_activity where query like 'begin; insert%' "
                                               "and wait_event = 'PgSleep'");
        // Polls up to 200 × 50 ms, about 10 seconds, for the outside session to reach its sleep.
        for (int i = 0; i < 200 && db.adminValue(holding) != "1"; ++i)
            QThread::msleep(50);
        ASSERT_EQ(db.adminValue(holding), QStringLiteral("1")) << "the other client never reached its sleep";
        ASSERT_EQ(materials(theirs), QString()) << "not committed yet";
        consumption()->setText(QStringLiteral("5"));
        child<QPushButton>(&materialWindow(), "Button1")->click();
        // The save returned only after the outside commit became visible.
        EXPECT_EQ(materials(theirs), QStringLiteral("50001/700001/6")) << "the recording waited for the other client";
    });
    // Waits out the process if it still runs. Exit code 0 means its insert committed.
    if (other.state() != QProcess::NotRunning) other.waitForFinished();
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    // The refusal box is counted after both windows closed, since whileShown rejected the material
    // window.
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Расход ТМЦ не может быть больше партии!"));
    EXPECT_EQ(materials(id), QString());
    EXPECT_EQ(materials(theirs), QStringLiteral("50001/700001/6"));
}

// Three people share the entry: its worker plus persons 1002 and 1003. divide_between_person
// splits the entry and its 10 of material into 3 rows still summing to 10.
TEST_F(MaterialsTest, ADivisionOfAnEntryThatTookTheWholeBatchKeepsTheBatchWhole) {
    const qint64 id = add({.docItem = kLine});
    testsupport::Session foreman(db, QStringLiteral("master"), QStringLiteral("master1"));
    foreman.exec(testsupport::insertStatement(testsupport::MaterialRow{.entry = id, .qty = 10}));
    foreman.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002), (%1, 1003)")
                     .arg(id));
    foreman.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) || ' ' || sum(f_qty_use) from accounts_dep.smena_gds_use")),
              QStringLiteral("3 10"));
    // The database checks a raised quantity against the batch as it checks an insert. Adding 0.001
    // to the original entry's rows exceeds the whole batch of 10.
    EXPECT_THAT(foreman.refusal(QStringLiteral("update accounts_dep.smena_gds_use set f_qty_use = f_qty_use + 0.001 "
                                               "where id_smena = %1")
                                    .arg(id)),
                ::testing::HasSubstr("Расход ТМЦ не может быть больше партии!"))
        << "raising a row is checked as a new one is";
}

} // namespace
