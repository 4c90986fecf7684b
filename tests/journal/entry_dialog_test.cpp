// The entry dialog driven through its controls: the openers, the modes, the cascade, the
// boxes, the save's checks.
#include "entry_fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QWheelEvent>

#include <string>

namespace {

class EntryDialogTest : public EntryFixture {
protected:
    // Which of the dialog's controls are enabled, by name.
    static QString enabledOf(QWidget *d, std::initializer_list<const char *> names) {
        // Unlike EntryAddTest::enabled, a name with no matching child is reported as "=0" instead
        // of failing the lookup.
        QStringList out;
        for (const char *n : names) {
            QWidget *w = d->findChild<QWidget *>(QLatin1String(n));
            out << QLatin1String(n) + (w && w->isEnabled() ? QStringLiteral("=1") : QStringLiteral("=0"));
        }
        return out.join(u' ');
    }
    // Tries a line edit, then a lookup list, then a label of that name, and takes the first found.
    // ADD_FAILURE is recorded only when none of them exists.
    static QString text(QWidget *d, const char *name) {
        if (auto *e = d->findChild<QLineEdit *>(QLatin1String(name))) return e->text();
        if (auto *l = d->findChild<platform::LookupList *>(QLatin1String(name))) return l->text();
        if (auto *l = d->findChild<QLabel *>(QLatin1String(name))) return l->text();
        ADD_FAILURE() << name;
        return {};
    }
    static void setText(QWidget *d, const char *name, const QString &t) { child<QLineEdit>(d, name)->setText(t); }
    // Focus leaves a box as a click elsewhere in the dialog takes it.
    static void leave(QWidget *d, const char *name) {
        QWidget *w = child<QWidget>(d, name);
        // The focus-out event is sent straight to the box without moving focus. MouseFocusReason
        // makes it look like a click elsewhere, which is what triggers the box's leave handling.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &out);
    }
    static void press(QWidget *d, const char *name) { child<QPushButton>(d, name)->click(); }
    static void wheel(QWidget *over, int steps) {
        // The vertical angle delta is -120 × steps. In Qt, 120 is one notch of a standard wheel,
        // and a negative value turns the wheel toward the user: steps 1 is one notch down, -1 one
        // notch up. The event goes to whatever widget is under the pointer, not to the focused
        // list.
        QWheelEvent e(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    }
};

TEST_F(EntryDialogTest, EditLoadsTheEntryWithItsRequisitionAndOpensItsSections) {
    // add returns the id of the stored entry. The material row with quantity 2.5 belongs to it.
    const qint64 id = add({.pieces = 10.5, .defects = 1, .price = 37.035, .hours = 7, .docItem = kLine});
    testsupport::add(db, testsupport::MaterialRow{.entry = id, .qty = 2.5});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            EXPECT_EQ(d.objectName(), QStringLiteral("TForm11"));
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Изменение данных о позиции"));
            EXPECT_EQ(d.Tag, 2);
            EXPECT_EQ(text(&d, "LCB_id_doc"), QStringLiteral("Заявка № 15 от 01.03.2024"));
            EXPECT_EQ(text(&d, "LCB_id_doc_item"), QStringLiteral("1. КР-100 — 10 шт."));
            EXPECT_EQ(text(&d, "Edit1"), QStringLiteral("Антонов Алексей Иванович"));
            EXPECT_EQ(text(&d, "Edit2"), QStringLiteral("КР-100; Покраска; Готовая продукция"));
            EXPECT_EQ(text(&d, "Edit3"), QStringLiteral("10,5"));
            EXPECT_EQ(text(&d, "Edit4"), QStringLiteral("1"));
            EXPECT_EQ(text(&d, "Edit6"), QStringLiteral("7"));
            EXPECT_EQ(text(&d, "Edit8"), QStringLiteral("37,035"));
            EXPECT_EQ(child<QDateEdit>(&d, "DTimeP")->date(), kWednesday);
            EXPECT_EQ(text(&d, "Label10"), QString::number(id));
            EXPECT_EQ(d.EntryId, id);
            EXPECT_EQ(d.WorkerId, 101);
            EXPECT_EQ(d.OperId, 1);
            EXPECT_EQ(d.ProductId, 1);
            // In edit mode the materials are open but the brigade buttons 7 to 9 are off, and the
            // brigade dataset is never opened.
            EXPECT_EQ(enabledOf(&d, {"GroupBox1", "Button1", "Button3", "Button4", "DBGrid1", "Button5", "Button6",
                                     "Button7", "Button8", "Button9"}),
                      QStringLiteral("GroupBox1=1 Button1=1 Button3=1 Button4=1 DBGrid1=1 Button5=1 Button6=1 Button7=0 "
                                     "Button8=0 Button9=0"));
            EXPECT_EQ(d.smena_gds_use.recordCount(), 1);
            EXPECT_EQ(d.smena_gds_use.field(QStringLiteral("s_cons_use_hl")).asString(),
                      QStringLiteral("Партия № П-17, Склад ЛКМ"));
            EXPECT_FALSE(d.fio_smena_gds.isOpen()) << "no brigade in edit mode";
            // Button2 closes the dialog.
            press(&d, "Button2");
        },
        [&] { j.editButton->click(); });
    EXPECT_FALSE(d.isVisible());
    // Closing resets the line list's filter to id_doc=0, so that the next opening shows no lines
    // until a requisition is chosen.
    EXPECT_FALSE(d.v_mnf_requisition.isOpen()) << "closing closes the requisition lists";
    EXPECT_EQ(d.v_mnf_requisition_item.filter(), QStringLiteral("id_doc=0"));
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
}

TEST_F(EntryDialogTest, EditDoesNothingOnAnAcceptedEntryOrAnEmptyJournal) {
    auto &j = openJournal();
    // With an empty journal the edit button shows no dialog.
    expectNotShown(dialog(), [&] { j.editButton->click(); });
    add({.docItem = kLine});
    // Once the entry is marked accepted ("ok"), the edit button shows no dialog for it either.
    db.admin(QStringLiteral("update accounts_dep.smena set ok = 'ok'"));
    j.reloadDay();
    expectNotShown(dialog(), [&] { j.editButton->click(); });
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
}

TEST_F(EntryDialogTest, EditSavedTwiceKeepsTheStoredPriceAndStaysOpen) {
    const qint64 id = add({.shift = 4, .price = 37.035, .docItem = kLine});
    auto &j = openJournal();
    // The overtime shift and the weekend box are set after the entry was stored. The stored 37.035
    // surviving two saves shows that an edit does not recompute the price from the journal's
    // current factors.
    j.overtimeButton->click();
    j.weekendBox->setChecked(true);
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            setText(&d, "Edit3", QStringLiteral("9"));
            press(&d, "Button1");
            // The second press saves again: an edit leaves the dialog open and editable after each
            // save.
            press(&d, "Button1");
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(enabledOf(&d, {"GroupBox1", "Button1"}), QStringLiteral("GroupBox1=1 Button1=1"));
        },
        [&] { j.editButton->click(); });
    EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
    // The saved row has the new quantity 9 and keeps the price, shift 4 and "no".
    EXPECT_EQ(entryRow(id, QStringLiteral("cena, kol_vo, smena, ok")), QStringLiteral("37.035|9|4|no"));
    EXPECT_EQ(timesheet(101, 4), QStringLiteral("0,0,0,0,0,8,0,0,0,0"));
}

TEST_F(EntryDialogTest, ViewShowsTheEntryLockedAndUnlocksAfterwards) {
    const qint64 id = add({.doc = kBigRequisition, .docItem = kBigLine});
    // The line was renumbered since: the view reads it afresh from the entry.
    db.admin(QStringLiteral("update mnf_doc.doc_item set n_pos = 7 where id = %1").arg(kBigLine));
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Просмотр данных о позиции"));
            EXPECT_EQ(d.Tag, 3);
            EXPECT_EQ(text(&d, "LCB_id_doc"), QStringLiteral("Заявка № 16 от 04.03.2024"));
            EXPECT_EQ(text(&d, "LCB_id_doc_item"), QStringLiteral("7. КР-100 — 20 шт."));
            EXPECT_EQ(text(&d, "Label10"), QString::number(id));
            // In view mode only Button2, the close button, is enabled.
            EXPECT_EQ(enabledOf(&d, {"GroupBox1", "Button1", "DBGrid1", "Button5", "Button6", "Button7", "Button8",
                                     "Button9", "Button2"}),
                      QStringLiteral("GroupBox1=0 Button1=0 DBGrid1=0 Button5=0 Button6=0 Button7=0 Button8=0 Button9=0 "
                                     "Button2=1"));
        },
        [&] { j.grid->dblClick(); });
    // After the view closes, the sections are enabled again, so the lock of the view does not
    // carry over into the next use.
    EXPECT_EQ(enabledOf(&d, {"GroupBox1", "Button1", "DBGrid1", "Button5", "Button6"}),
              QStringLiteral("GroupBox1=1 Button1=1 DBGrid1=1 Button5=1 Button6=1"));

    // The document is no longer a requisition the lists offer: the view still names it.
    db.admin(QStringLiteral("update mnf_doc.doc set id_doc_kind = 2 where id = %1").arg(kBigRequisition));
    whileShown(
        d,
        [&] {
            EXPECT_EQ(text(&d, "LCB_id_doc"), QStringLiteral("Заявка № 16 от 04.03.2024"));
            EXPECT_EQ(text(&d, "LCB_id_doc_item"), QStringLiteral("7. КР-100 — 20 шт."));
        },
        [&] { j.grid->dblClick(); });
}

TEST_F(EntryDialogTest, AddClearsTheFieldsAndLocksTheLowerSections) {
    add({.pieces = 10.5, .defects = 1, .price = 37.035, .hours = 7, .docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    // An edit that is closed without saving leaves the entry's price in Edit8, and the add below
    // shows it still there.
    whileShown(d, [&] { press(&d, "Button2"); }, [&] { j.editButton->click(); }); // leaves a price behind
    // Two days before kWednesday, so the date the add shows can be told from the entry's own date.
    j.dateEdit->setDate(kWednesday.addDays(-2));
    whileShown(
        d,
        [&] {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Заведение новой позиции"));
            EXPECT_EQ(d.Tag, 1);
            EXPECT_EQ(d.EntryId, 0);
            EXPECT_EQ(child<QDateEdit>(&d, "DTimeP")->date(), kWednesday.addDays(-2)) << "the journal's date";
            for (const char *box : {"Edit1", "Edit2", "Edit3", "Label10", "LCB_id_doc", "LCB_id_doc_item"})
                EXPECT_EQ(text(&d, box), QString()) << box;
            EXPECT_EQ(text(&d, "Edit4"), QStringLiteral("0"));
            EXPECT_EQ(text(&d, "Edit6"), QStringLiteral("0"));
            EXPECT_EQ(text(&d, "Edit8"), QStringLiteral("37,035")) << "the price box is not reset";
            // Two requisitions are offered, and no lines until one is chosen.
            EXPECT_EQ(d.v_mnf_requisition.recordCount(), 2);
            EXPECT_EQ(d.v_mnf_requisition_item.recordCount(), 0) << "no line before a requisition";
            EXPECT_EQ(d.smena_gds_use.recordCount(), 0);
            EXPECT_EQ(enabledOf(&d, {"GroupBox1", "Button1", "DBGrid1", "DBGrid2", "Button5", "Button6", "Button7",
                                     "Button8", "Button9"}),
                      QStringLiteral("GroupBox1=1 Button1=1 DBGrid1=0 DBGrid2=0 Button5=0 Button6=0 Button7=0 Button8=0 "
                                     "Button9=0"));
        },
        [&] { j.addButton->click(); });
}

// The controls follow what has been chosen, not what the last use of the dialog left:
// an add after an edit opens step by step, and a choice that clears a later one closes
// the steps after it again.
TEST_F(EntryDialogTest, AddOpensStepByStepWhateverTheLastUseLeft) {
    add({.docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    // Closing an edit leaves every control enabled. The add below must still start with only the
    // requisition, defects and date open.
    whileShown(d, [&] { press(&d, "Button2"); }, [&] { j.editButton->click(); }); // everything open
    whileShown(
        d,
        [&] {
            EXPECT_EQ(enabledOf(&d, {"LCB_id_doc", "LCB_id_doc_item", "Edit1", "Button3", "Edit2", "Button4", "Edit3",
                                     "Edit6", "Edit4", "DTimeP", "Edit8"}),
                      QStringLiteral("LCB_id_doc=1 LCB_id_doc_item=0 Edit1=0 Button3=0 Edit2=0 Button4=0 Edit3=0 Edit6=0 "
                                     "Edit4=1 DTimeP=1 Edit8=0"));
            auto *requisitions = child<platform::LookupList>(&d, "LCB_id_doc");
            auto *lines = child<platform::LookupList>(&d, "LCB_id_doc_item");
            requisitions->choose(requisitions->findText(QStringLiteral("Заявка № 15 от 01.03.2024")));
            // With a line chosen, the worker button opens. The operation button stays off until a
            // worker is picked.
            lines->choose(0);
            EXPECT_EQ(enabledOf(&d, {"LCB_id_doc_item", "Button3", "Button4"}),
                      QStringLiteral("LCB_id_doc_item=1 Button3=1 Button4=0"));
            // Another requisition clears the line: the worker waits for a line again.
            requisitions->choose(requisitions->findText(QStringLiteral("Заявка № 16 от 04.03.2024")));
            EXPECT_EQ(text(&d, "LCB_id_doc_item"), QString());
            EXPECT_EQ(enabledOf(&d, {"LCB_id_doc_item", "Button3"}), QStringLiteral("LCB_id_doc_item=1 Button3=0"));
        },
        [&] { j.addButton->click(); });
}

// Each choice clears everything after it: ids and boxes of the worker and the operation, and the
// line when the requisition changes.
TEST_F(EntryDialogTest, EachChoiceClearsWhatDependsOnIt) {
    add({.docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            auto *requisitions = child<platform::LookupList>(&d, "LCB_id_doc");
            auto *lines = child<platform::LookupList>(&d, "LCB_id_doc_item");
            // The newest requisition first.
            requisitions->choose(0);
            EXPECT_EQ(requisitions->text(), QStringLiteral("Заявка № 16 от 04.03.2024"));
            EXPECT_EQ(text(&d, "LCB_id_doc_item"), QString());
            EXPECT_EQ(text(&d, "Edit1"), QString());
            EXPECT_EQ(text(&d, "Edit2"), QString());
            EXPECT_EQ(d.WorkerId + d.PersonId + d.OperId, 0);
            ASSERT_EQ(lines->count(), 1) << "the lines of that requisition only";
            EXPECT_EQ(lines->itemText(0), QStringLiteral("1. КР-100 — 20 шт."));

            // The wheel turns the focused list wherever it is over the dialog.
            requisitions->setFocus();
            wheel(child<QWidget>(&d, "Edit3"), 1);
            EXPECT_EQ(requisitions->text(), QStringLiteral("Заявка № 15 от 01.03.2024"));
            EXPECT_EQ(lines->count(), 2) << "the lines follow the requisition turned by the wheel";
            lines->choose(1);
            EXPECT_EQ(d.v_mnf_requisition_item.field(QStringLiteral("id")).asInt64(), 950002);
            EXPECT_EQ(enabledOf(&d, {"Edit1", "Button3"}), QStringLiteral("Edit1=1 Button3=1"));
            lines->setFocus();
            // One notch up over the dialog turns the focused line list back to its first line.
            wheel(&d, -1);
            EXPECT_EQ(lines->text(), QStringLiteral("1. КР-100 — 10 шт."));

            // Saving now lacks the worker and the operation.
            press(&d, "Button1");
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
            EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
        },
        [&] { j.editButton->click(); });
}

// Kept at namespace scope so that the pointer from c_str stays valid for as long as the test
// parameters use it.
const std::string kNines(300, '9');
const char *const kThreeHundredNines = kNines.c_str();

// The quantity against the line's quantity, and the defects against the quantity.
struct QuantityCase {
    const char *name;
    qint64 line;
    const char *quantity;
    const char *defects;
    // Tested by its first character, so an empty string means the case must save.
    const char *refusal; // empty: saved
};

// Prints only the case's name, so googletest's messages name the case instead of dumping the
// struct.
std::ostream &operator<<(std::ostream &os, const QuantityCase &c) { return os << c.name; }

class EntryQuantityTest : public EntryDialogTest, public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(EntryQuantityTest, SavesOrRefusesWithNothingWritten) {
    const QuantityCase &c = GetParam();
    // Every case starts from a stored entry with 1 piece and no defects, on the case's line.
    const qint64 id = add({.pieces = 1, .docItem = c.line});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            setText(&d, "Edit3", QString::fromUtf8(c.quantity));
            setText(&d, "Edit4", QString::fromUtf8(c.defects));
            press(&d, "Button1");
        },
        [&] { j.editButton->click(); });
    // On a refusal there is exactly one box with the expected text, and the stored row still reads
    // 1|0. On a save the stored quantity has its comma turned into a point: "25,5" with "2" gives
    // "25.5|2".
    if (*c.refusal) {
        ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
        EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(entryRow(id, QStringLiteral("kol_vo, brak")), QStringLiteral("1|0"));
    } else {
        EXPECT_EQ(messages.boxes().size(), 0u) << messages.summary().toStdString();
        EXPECT_EQ(entryRow(id, QStringLiteral("kol_vo, brak")),
                  QString::fromUtf8(c.quantity).replace(u',', u'.') + u'|' + QString::fromUtf8(c.defects));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EntryQuantityTest,
    ::testing::Values(
        QuantityCase{"EqualToTheLine", 950001, "10", "0", ""},
        QuantityCase{"AboveTheLine", 950001, "10,5", "0", "Количество изделий не может быть больше требуемого!"},
        QuantityCase{"LineWithoutAQuantity", 950002, "25,5", "2", ""},
        QuantityCase{"ZeroPieces", 950001, "0", "0", ""},
        QuantityCase{"DefectsEqualToTheQuantity", 950001, "3", "3", ""},
        QuantityCase{"DefectsAboveTheQuantity", 950001, "3", "4", "Брак не может быть больше количества!"},
        // the bounds the database keeps, refused here first
        QuantityCase{"TheUpperBound", 950002, "1000000", "32767", ""},
        QuantityCase{"AboveTheUpperBound", 950002, "1000000,5", "0", "Количество не может быть больше 1 000 000!"},
        QuantityCase{"ThreeHundredNines", 950002, kThreeHundredNines, "0", "Количество не может быть больше 1 000 000!"},
        QuantityCase{"DefectsAboveTheirBound", 950002, "40000", "32768", "Брак не может быть больше 32 767!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EntryDialogTest, PastedTextIsReadAsANumberOrRefusedWithNothingWritten) {
    const qint64 id = add({.pieces = 4, .docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            // For each box in turn, the other two hold valid values. Only this box gets text that
            // is not a number.
            for (const char *box : {"Edit3", "Edit4", "Edit6"}) {
                setText(&d, "Edit3", QStringLiteral("5"));
                setText(&d, "Edit4", QStringLiteral("0"));
                setText(&d, "Edit6", QStringLiteral("8"));
                setText(&d, box, QStringLiteral("1); delete from accounts_dep.smena; --"));
                press(&d, "Button1");
            }
        },
        [&] { j.editButton->click(); });
    // Each of the three presses is refused with a StandardError box, and the stored quantity,
    // defects and hours are unchanged.
    ASSERT_EQ(messages.boxes().size(), 3u) << messages.summary().toStdString();
    for (const auto &box : messages.boxes()) EXPECT_EQ(box.kind, platform::BoxKind::StandardError);
    EXPECT_EQ(entryRow(id, QStringLiteral("kol_vo, brak, time")), QStringLiteral("4|0|8"));
}

TEST_F(EntryDialogTest, LeavingAnEmptyBoxFillsItWithZero) {
    add({.docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            // Each of the three number boxes, left empty, becomes 0 when focus leaves it, without
            // any box being shown.
            for (const char *box : {"Edit3", "Edit4", "Edit6"}) {
                setText(&d, box, QString());
                leave(&d, box);
                EXPECT_EQ(text(&d, box), QStringLiteral("0")) << box;
            }
            EXPECT_EQ(messages.boxes().size(), 0u);
            // Hours too large for a whole number are refused when focus leaves the box, with a
            // StandardError box.
            setText(&d, "Edit6", QStringLiteral("99999999999"));
            leave(&d, "Edit6");
            ASSERT_EQ(messages.boxes().size(), 1u) << "hours beyond a whole number";
            EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
        },
        [&] { j.editButton->click(); });
}

TEST_F(EntryDialogTest, TheBoxesTakeOnlyTheKeysOfTheirNumbers) {
    add({.docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    struct Case {
        const char *box;
        const char *typed;
        const char *shown;
    };
    whileShown(
        d,
        [&] {
            // Quantity takes digits and a decimal separator, a typed point shown as a comma, and
            // drops letters. Defects take digits only, dropping both the letter and the point.
            // Hours drop the point too, so 8.5 becomes 85.
            for (const Case &c : {Case{"Edit3", "1.5x", "1,5"}, Case{"Edit3", "2,5", "2,5"}, Case{"Edit4", "2a.", "2"},
                                  Case{"Edit6", "8.5", "85"}}) {
                auto *box = child<QLineEdit>(&d, c.box);
                box->clear();
                QTest::keyClicks(box, QString::fromUtf8(c.typed));
                EXPECT_EQ(box->text(), QString::fromUtf8(c.shown)) << c.box << " " << c.typed;
            }
        },
        [&] { j.editButton->click(); });
}

} // namespace
