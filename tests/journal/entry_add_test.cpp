// A new entry from start to end: requisition, line, worker and operation chosen in the
// pickers, saved, then completed with its materials and its brigade and divided.
#include "entry_fixture.h"

#include "catalogs/operations_window.h"
#include "catalogs/worker_picker.h"
#include "journal/brigade_grid.h"

#include <QDateEdit>

namespace {

using testsupport::type;
using testsupport::whenShown;

class EntryAddTest : public EntryFixture {
protected:
    // Clicks the named push button of the current dialog; clicked is emitted before click()
    // returns, so the checks that follow see what its handler did directly.
    static void press(const char *name) { child<QPushButton>(&dialog(), name)->click(); }
    static QString text(const char *name) { return child<QLineEdit>(&dialog(), name)->text(); }
    // Looks the item up by its exact text. A negative row means the list does not offer it, and
    // ASSERT_GE then stops this helper with the missing text in the message instead of choosing
    // row -1; the calling test goes on.
    static void chooseIn(const char *list, const QString &item) {
        auto *l = child<platform::LookupList>(&dialog(), list);
        const int row = l->findText(item);
        ASSERT_GE(row, 0) << item.toStdString();
        l->choose(row);
    }
    // Chooses the worker whose name begins with name in the worker picker, opened by button.
    static void pickWorker(const char *button, const QString &name) {
        // The reaction is armed with whenShown before the button is pressed, because the press is
        // what shows the picker: typing the name's beginning narrows the search, and chooseButton
        // takes the match and closes it.
        auto &picker = *app::forms().Form5;
        whenShown(&picker, [&] {
            type(picker.searchEdit, name);
            picker.chooseButton->click();
        });
        press(button);
    }
    // Chooses the first operation the operation picker offers; returns what it listed.
    static QStringList pickOperation() {
        // Same pattern as pickWorker. When the picker lists nothing it is rejected so that it
        // closes, and the entry's operation is left as it was. The returned list is the picker's
        // VID column, in the order shown, and stays empty if the picker never appears.
        auto &picker = *app::forms().Form4;
        QStringList listed;
        whenShown(&picker, [&] {
            listed = testsupport::column(picker.grid, QStringLiteral("VID"));
            if (listed.isEmpty())
                picker.reject();
            else
                picker.changeButton->click();
        });
        press("Button4");
        return listed;
    }
    // Fills in a new entry of Борисова on requisition 15, line 1 (КР-100): painting, 8
    // pieces, 7 hours.
    void fillInNewEntry() {
        // The order is the one the dialog requires. A line needs a requisition, the worker needs a
        // line and the operation needs a worker. Choosing a worker clears the operation, so the
        // operation is always picked last.
        chooseIn("LCB_id_doc", QStringLiteral("Заявка № 15 от 01.03.2024"));
        chooseIn("LCB_id_doc_item", QStringLiteral("1. КР-100 — 10 шт."));
        pickWorker("Button3", QStringLiteral("Бор"));
        EXPECT_EQ(pickOperation(), (QStringList{QStringLiteral("Покраска"), QStringLiteral("Сборка"), QStringLiteral("Сварка")}))
            << "the operations of the line's product";
        // Quantity and hours are set with setText, not typed, so the boxes' key filtering plays no
        // part. Defects keep the 0 a new entry opens with.
        child<QLineEdit>(&dialog(), "Edit3")->setText(QStringLiteral("8"));
        child<QLineEdit>(&dialog(), "Edit6")->setText(QStringLiteral("7"));
    }
    // Builds one string of "name=1" or "name=0" pairs joined by spaces, so that a single EXPECT_EQ
    // covers many controls and a failure shows exactly which ones differ.
    QString enabled(std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *n : names)
            out << QLatin1String(n) + (child<QWidget>(&dialog(), n)->isEnabled() ? QStringLiteral("=1") : QStringLiteral("=0"));
        return out.join(u' ');
    }
};

// The logins that reach the dialog: the service account and a foreman.
class EntryAddAsTest : public EntryAddTest, public ::testing::WithParamInterface<const char *> {};

// Runs once per login given to INSTANTIATE_TEST_SUITE_P below. The shift and the weekend box
// chosen before the dialog opens decide the price checked in the database at the end.
TEST_P(EntryAddAsTest, ANewEntryIsSavedAtItsFactorsThenLockedAndCompletedWithMaterialsAndBrigade) {
    auto &j = openJournal();
    const QString login = QString::fromUtf8(GetParam());
    // The connection is closed before its string changes and opened again, so that every following
    // query runs as the parameter's login. The service account uses its own password, and any
    // other login its name followed by 1.
    app::dm().ADO_DB.close();
    app::dm().ADO_DB.setConnectionString(db.driverText(login, login == QLatin1String("sys") ? QStringLiteral("tovlamu")
                                                                                            : login + u'1'));
    app::dm().ADO_DB.open();
    // Re-reads the day through the new connection before the journal's buttons are used.
    j.reloadDay();
    j.shift3Button->click();
    j.weekendBox->setChecked(true);
    auto &d = dialog();
    qint64 id = 0;
    whileShown(
        d,
        [&] {
            // On opening, everything after the requisition list is disabled, and each following
            // check shows one more step opening.
            EXPECT_EQ(enabled({"LCB_id_doc_item", "Edit1", "Button3", "Edit2", "Button4", "Edit3", "Edit6"}),
                      QStringLiteral("LCB_id_doc_item=0 Edit1=0 Button3=0 Edit2=0 Button4=0 Edit3=0 Edit6=0"))
                << "opened step by step";
            chooseIn("LCB_id_doc", QStringLiteral("Заявка № 15 от 01.03.2024"));
            EXPECT_EQ(enabled({"LCB_id_doc_item", "Edit1"}), QStringLiteral("LCB_id_doc_item=1 Edit1=0"));
            chooseIn("LCB_id_doc_item", QStringLiteral("1. КР-100 — 10 шт."));
            EXPECT_EQ(enabled({"Edit1", "Button3", "Edit2"}), QStringLiteral("Edit1=1 Button3=1 Edit2=0"));
            pickWorker("Button3", QStringLiteral("Бор"));
            EXPECT_EQ(text("Edit1"), QStringLiteral("Борисова Вера Павловна"));
            // Борисова's worker id 102 and person id 1002 come from the picker. The Workers
            // dataset it used is closed again afterwards.
            EXPECT_EQ(d.WorkerId, 102);
            EXPECT_EQ(d.PersonId, 1002);
            EXPECT_FALSE(app::dm().Workers.isOpen());
            EXPECT_EQ(enabled({"Edit2", "Button4", "Edit3"}), QStringLiteral("Edit2=1 Button4=1 Edit3=0"));
            pickOperation();
            EXPECT_EQ(text("Edit2"), QStringLiteral("КР-100; Покраска; Готовая продукция"));
            // The operation brings its base price of 12,345, shown with a comma as the decimal
            // separator.
            EXPECT_EQ(text("Edit8"), QStringLiteral("12,345"));
            EXPECT_EQ(text("Edit3"), QStringLiteral("0")) << "an empty quantity is filled with 0";
            EXPECT_EQ(enabled({"Edit3", "Edit6"}), QStringLiteral("Edit3=1 Edit6=1"));
            EXPECT_EQ(d.OperId, 1);
            EXPECT_EQ(d.ProductId, 1);

            // Choosing the worker again clears the operation.
            pickWorker("Button3", QStringLiteral("Ант"));
            EXPECT_EQ(text("Edit2"), QString());
            EXPECT_EQ(d.OperId, 0);
            pickWorker("Button3", QStringLiteral("Бор"));
            pickOperation();
            child<QLineEdit>(&d, "Edit3")->setText(QStringLiteral("8"));
            child<QLineEdit>(&d, "Edit6")->setText(QStringLiteral("7"));

            // A successful save gives the entry its id and shows it in Label10. It locks the upper
            // group and the save button, and opens the material grid, the brigade grid and buttons
            // 5 to 9.
            press("Button1");
            id = d.EntryId;
            EXPECT_GT(id, 0);
            EXPECT_EQ(child<QLabel>(&d, "Label10")->text(), QString::number(id));
            EXPECT_EQ(enabled({"GroupBox1", "Button1", "DBGrid1", "DBGrid2", "Button5", "Button6", "Button7", "Button8",
                               "Button9"}),
                      QStringLiteral("GroupBox1=0 Button1=0 DBGrid1=1 DBGrid2=1 Button5=1 Button6=1 Button7=1 Button8=1 "
                                     "Button9=1"));
            // The journal's Smena3 dataset is moved onto the new entry, so the journal shows it as
            // current.
            EXPECT_EQ(app::dm().Smena3.field(QStringLiteral("id")).asInt64(), id) << "the journal stands on it";

            // Materials: 8 pieces of 0.25.
            whileShown(
                materialWindow(),
                [&] {
                    auto *goods = child<platform::LookupList>(&materialWindow(), "LCB_id_gds_use");
                    goods->choose(goods->findText(QStringLiteral("Эмаль ПФ-115 серая")));
                    EXPECT_EQ(child<QLineEdit>(&materialWindow(), "Edit7")->text(), QStringLiteral("2"));
                    child<QPushButton>(&materialWindow(), "Button1")->click();
                },
                [&] { press("Button5"); });
            EXPECT_EQ(d.smena_gds_use.recordCount(), 1);

            // The brigade: two added, the second removed again, the first kept.
            pickWorker("Button7", QStringLiteral("Вас"));
            pickWorker("Button7", QStringLiteral("Гри"));
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("s_caption")),
                      (QStringList{QStringLiteral("Борисова Вера Павловна"), QStringLiteral("Васильев Глеб Олегович"),
                                   QStringLiteral("Григорьев Денис Юрьевич")}))
                << "the entry's own worker first";
            EXPECT_EQ(text("Edit1"), QString()) << "the worker box is cleared";
            // Adding a member reuses the worker fields: after Григорьев they hold 104 and 1004
            // while the box itself is emptied.
            EXPECT_EQ(d.WorkerId, 104) << "the worker fields hold the last member";
            EXPECT_EQ(d.PersonId, 1004);
            // Record numbers count from 1 here: 3 is the last row, Григорьев, which Button8 then
            // removes.
            d.fio_smena_gds.setRecNo(3);
            press("Button8");
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("s_caption")),
                      (QStringList{QStringLiteral("Борисова Вера Павловна"), QStringLiteral("Васильев Глеб Олегович")}));
            EXPECT_EQ(d.smena_gds_use.recordCount(), 1) << "the brigade's Удалить leaves the materials alone";

            // Button9 divides the entry among the brigade members still listed.
            press("Button9");
            EXPECT_FALSE(d.isVisible()) << "the division closes the dialog";
        },
        [&] { j.addButton->click(); });
    // No message box appeared anywhere in the run, for either login.
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();

    // Weekend third shift: 2.4 x 12.345, shared equally between Борисова and Васильев.
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws('|', w_id, cena, kol_vo, brak, time, smena, "
                                           "id_doc, id_doc_item, ok, "
                                           "(select sum(f_qty_use) from accounts_dep.smena_gds_use u where u.id_smena = s.id)), "
                                           "' ' order by id) from accounts_dep.smena s")),
              QStringLiteral("102|29.628|4|0|7|3|1|950001|no|1 103|29.628|4|0|7|3|1|950001|no|1"));
    expectTimesheetMatchesEntries();
    // After dividing, no brigade rows remain in person_temp.
    EXPECT_EQ(count(QStringLiteral("accounts_dep.person_temp")), QStringLiteral("0"));

    // A second division finds the brigade consumed and changes nothing.
    const QString before = db.adminValue(QStringLiteral("select string_agg(concat_ws('|', id, w_id, kol_vo), ' ' order by id) from accounts_dep.smena"));
    journal::divideEntry(app::dm(), id);
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws('|', id, w_id, kol_vo), ' ' order by id) from accounts_dep.smena")),
              before);
}

// Each instance is named after its login, giving the test names a /sys or /master suffix.
INSTANTIATE_TEST_SUITE_P(Logins, EntryAddAsTest, ::testing::Values("sys", "master"),
                         [](const auto &info) { return std::string(info.param); });

// The brigade's labour participation typed in the grid's "КТУ" column, the entry's own
// worker first: the line's 10 pieces at 1,2 / 1 / 0,8 are shared 4 / 3,33 / 2,67. A value out of range is
// refused with a message and comes back in the box as typed; the entry's own worker
// cannot be removed from the brigade.
TEST_F(EntryAddTest, TheBrigadeSharesByTheParticipationTypedInTheGrid) {
    auto &j = openJournal();
    auto &d = dialog();
    // Types text into the "КТУ" cell of row (from 0) and ends it with key.
    const auto typeParticipation = [&](int row, const QString &text, Qt::Key key = Qt::Key_Return) {
        // Column 1 of the brigade grid is the participation column. F2 opens its in-place editor
        // on the current cell.
        const QModelIndex cell = d.brigadeGrid->model()->index(row, 1);
        d.brigadeGrid->setCurrentIndex(cell);
        QTest::keyClick(d.brigadeGrid, Qt::Key_F2);
        // Of the grid's in-place editors, the last visible one is taken. If none is visible,
        // ADD_FAILURE records it without stopping the test and the lambda returns.
        QLineEdit *box = nullptr;
        for (QLineEdit *e : d.brigadeGrid->findChildren<QLineEdit *>(QStringLiteral("InplaceEdit")))
            if (e->isVisible()) box = e;
        if (!box) {
            ADD_FAILURE() << "no box for row " << row;
            return;
        }
        // The old value is selected and deleted first so that the typed text replaces it instead
        // of being added to it.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        testsupport::type(box, text);
        QTest::keyClick(box, key);
        QCoreApplication::processEvents(); // the box closes
        QCoreApplication::processEvents(); // then the brigade is re-read, or the refused box opens again
    };
    // Returns "(none)" when no editor is visible, so a missing box fails the comparison with
    // readable text rather than an empty string.
    const auto visibleBoxText = [&] {
        for (QLineEdit *e : d.brigadeGrid->findChildren<QLineEdit *>(QStringLiteral("InplaceEdit")))
            if (e->isVisible()) return e->text();
        return QStringLiteral("(none)");
    };
    qint64 id = 0;
    whileShown(
        d,
        [&] {
            fillInNewEntry();
            // Ten pieces instead of fillInNewEntry's 8, so the shares come out as 10 × 1,2 / 3 =
            // 4, 10 × 1 / 3 = 3,33 and 10 × 0,8 / 3 = 2,67.
            child<QLineEdit>(&d, "Edit3")->setText(QStringLiteral("10"));
            press("Button1");
            id = d.EntryId;
            pickWorker("Button7", QStringLiteral("Вас"));
            pickWorker("Button7", QStringLiteral("Гри"));
            // Each member, the entry's own worker included, starts with participation 1.
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("ktu")),
                      (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

            typeParticipation(0, QStringLiteral("1,2"));
            typeParticipation(2, QStringLiteral("0.8")); // a typed point becomes a comma
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("ktu")),
                      (QStringList{QStringLiteral("1,2"), QStringLiteral("1"), QStringLiteral("0,8")}));
            EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();

            // Every refused value leaves exactly one box with kParticipationRange and reopens the
            // editor showing the typed text. The empty string is refused too. The box list is
            // cleared and Escape gives up the edit, so member 2 keeps its 1 and every pass starts
            // from the same state.
            for (const char *wrong : {"3,5", "0", "0,05", "1,255", ""}) {
                typeParticipation(1, QString::fromUtf8(wrong));
                ASSERT_EQ(messages.boxes().size(), 1u) << wrong;
                EXPECT_EQ(messages.boxes()[0].text, journal::kParticipationRange);
                EXPECT_EQ(visibleBoxText(), QString::fromUtf8(wrong)) << "what was typed comes back";
                messages.clear();
                QTest::keyClick(d.brigadeGrid->focusWidget(), Qt::Key_Escape); // given up
                EXPECT_TRUE(d.isVisible()) << "Escape in the box leaves the dialog open";
            }
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("ktu")),
                      (QStringList{QStringLiteral("1,2"), QStringLiteral("1"), QStringLiteral("0,8")}));

            // Record 1 is the entry's own worker. Removing it is refused, and all three members
            // stay.
            d.fio_smena_gds.setRecNo(1);
            press("Button8");
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Рабочий самой позиции остаётся в бригаде: удалить его нельзя."));
            messages.clear();
            EXPECT_EQ(testsupport::column(d.brigadeGrid, QStringLiteral("s_caption")).size(), 3);

            press("Button9");
        },
        [&] { j.addButton->click(); });
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    // Ordering by "id <> entry id" first puts the entry's own row ahead of all others, because
    // false sorts before true. The rows added by the division then follow by id. The quantities
    // are stored with ten decimals and the participation with two.
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws('|', w_id, kol_vo, ktu), ' ' order by id <> %1, id) "
                                           "from accounts_dep.smena")
                                .arg(id)),
              QStringLiteral("102|4|1.20 103|3.3333333333|1.00 104|2.6666666667|0.80"));
    expectTimesheetMatchesEntries();
}

// The journal's date picked on a holiday that falls on a Wednesday ticks "Выходной", and the
// entry is paid at the weekend factor; on a Saturday moved to be worked it is paid as on a
// weekday.
TEST_F(EntryAddTest, TheCalendarsDaysOffArePaidAtTheWeekendFactor) {
    // Marks one Saturday in the production calendar as a working day.
    db.admin(QStringLiteral("insert into accounts_dep.prod_calendar(day, day_off, note) values "
                            "(date '2026-11-28', false, 'Рабочая суббота')"));
    struct Case {
        QDate day;
        const char *price;
    };
    auto &j = openJournal();
    // The price on the holiday, 24.69, is 2 × 12.345. On the worked Saturday it is the plain
    // 12.345 of a weekday.
    for (const Case &c : {Case{QDate(2026, 11, 4), "24.69"}, Case{QDate(2026, 11, 28), "12.345"}}) {
        j.dateEdit->setDate(c.day);
        // Return commits the date typed into the journal's date editor, so the journal moves to
        // that day before the add.
        QTest::keyClick(j.dateEdit, Qt::Key_Return);
        qint64 id = 0;
        whileShown(
            dialog(),
            [&] {
                fillInNewEntry();
                press("Button1");
                id = dialog().EntryId;
            },
            [&] { j.addButton->click(); });
        // Reads the stored entry's date and price, joined by "|", and checks both against the
        // case.
        EXPECT_EQ(entryRow(id, QStringLiteral("data, cena")), c.day.toString(Qt::ISODate) + u'|' + QString::fromUtf8(c.price))
            << c.day.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
}

TEST_F(EntryAddTest, AFailedSaveLeavesNothingAndTheNextPressSavesOnce) {
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            fillInNewEntry();
            // The trigger is created while the dialog is already filled in. It makes any insert or
            // update of the timesheet table h_tabel raise an error with the given text.
            db.admin(QStringLiteral("create function public.refuse() returns trigger language plpgsql as $$ begin "
                                    "raise exception 'Табель недоступен'; end $$; create trigger refuse before insert or "
                                    "update on accounts_dep.h_tabel for each row execute function public.refuse();"));
            // The failing save shows one StandardError box that carries the database's text.
            // EntryId stays 0 and the dialog stays in its add state, with the group and save
            // button open and materials locked.
            press("Button1");
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
            EXPECT_TRUE(messages.boxes()[0].text.contains(QStringLiteral("Табель недоступен")));
            EXPECT_EQ(d.EntryId, 0);
            EXPECT_EQ(enabled({"GroupBox1", "Button1", "Button5"}), QStringLiteral("GroupBox1=1 Button1=1 Button5=0"));
            // Neither the entry nor the timesheet row was written, even though only the timesheet
            // write raised the error.
            EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")), QStringLiteral("0"));
            EXPECT_EQ(count(QStringLiteral("accounts_dep.h_tabel")), QStringLiteral("0"));

            // With the trigger gone, the same press saves. The count of 1 afterwards shows that
            // the failed attempt left nothing that the second one doubled.
            db.admin(QStringLiteral("drop trigger refuse on accounts_dep.h_tabel"));
            press("Button1");
            EXPECT_GT(d.EntryId, 0);
        },
        [&] { j.addButton->click(); });
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")), QStringLiteral("1"));
    // The timesheet of worker 102, shift 1, carries the entry's 7 hours once.
    EXPECT_EQ(timesheet(102, 1), QStringLiteral("0,0,0,0,0,7,0,0,0,0"));
}

TEST_F(EntryAddTest, AFailedDivisionIsReportedAndTheDialogStaysWithItsBrigade) {
    auto &j = openJournal();
    auto &d = dialog();
    // Captured inside the body, while the dialog is still up, and checked after whileShown
    // returns.
    bool openAfterFailure = false;
    whileShown(
        d,
        [&] {
            fillInNewEntry();
            press("Button1");
            pickWorker("Button7", QStringLiteral("Вас"));
            // a person the records no longer know: struck off after joining the brigade
            db.admin(QStringLiteral("delete from accounts_dep.person_temp; insert into accounts_dep.person_temp(id_smena, "
                                    "id_person) values (%1, 1004); delete from cmn_contractor.person where id = 1004")
                         .arg(d.EntryId));
            // The failed division leaves the dialog open with the brigade grid and buttons 7 to 9
            // usable, so it can be tried again.
            press("Button9");
            openAfterFailure = d.isVisible();
            EXPECT_EQ(enabled({"DBGrid2", "Button7", "Button8", "Button9"}),
                      QStringLiteral("DBGrid2=1 Button7=1 Button8=1 Button9=1"));
        },
        [&] { j.addButton->click(); });
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    // One box, whose text starts with "В бригаде записи". The entry row and its one brigade row
    // both survive undivided.
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("В бригаде записи"))) << messages.summary().toStdString();
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")), QStringLiteral("1")) << "the entry stays, undivided";
    EXPECT_EQ(count(QStringLiteral("accounts_dep.person_temp")), QStringLiteral("1")) << "and its brigade with it";
}

TEST_F(EntryAddTest, WithoutARequisitionTheOperationPickerListsNothing) {
    // Stores an entry with no requisition and opens it for editing.
    add({.doc = 0});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            EXPECT_EQ(child<platform::LookupList>(&d, "LCB_id_doc")->text(), QString());
            // Without a requisition the picker lists nothing, so pickOperation rejects it, and the
            // stored operation text stays in Edit2.
            EXPECT_EQ(pickOperation(), QStringList());
            EXPECT_EQ(text("Edit2"), QStringLiteral("КР-100; Покраска; Готовая продукция")) << "nothing chosen, nothing changed";
            // Saving is still refused because the requisition and line are empty.
            press("Button1");
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        },
        [&] { j.editButton->click(); });
}

} // namespace
