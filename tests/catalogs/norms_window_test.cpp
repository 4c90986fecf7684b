/*
 * Tests the norms window that the operations catalog opens by a double-click with "Цены" checked.
 * They cover how it shows an operation's norms sorted by quota, how it stores each cell as the
 * cell is left, and how it adds a row below the last. They also cover how it deletes rows while
 * keeping the last one, how it refuses values over their bounds, and what the catalog actions
 * write without any window. Each test drives the window through CatalogFixture::inNorms, using the
 * operation's record number in the operations list. It then checks the stored rows through
 * norms(), which reads the table directly rather than the grid.
 */
#include "catalog_fixture.h"

#include "catalogs/catalog_actions.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>

namespace {

using namespace catalogs_test;

// Operation 1 (КР-100 Покраска, the first row of the operations list) gets three norms:
// quotas 0 (12.345, seeded), 100 (11) and 200 (10.5). Operation 5 (ШК-300 Сборка, the
// last row) keeps its one norm.
class NormsWindowTest : public CatalogFixture {
protected:
    // The extra norms go in as quota 200 before 100, so the ascending order shown in the first
    // test comes from sorting, not from insertion.
    void SetUp() override {
        CatalogFixture::SetUp();
        db.admin(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (1, 200, 10.5, 5), "
                                "(1, 100, 11, 3)"));
    }
    catalogs::NormsWindow &window() { return *f().Form22; }
    catalogs::NormsGrid *grid() { return window().grid; }
    // Joins each norm as quota/price/bonus, empty for NULL, in quota then id order; after SetUp,
    // operation 1 reads "0/12.345/0 100/11/3 200/10.5/5".
    QString norms(int operId) {
        return value(QStringLiteral("select string_agg(concat_ws('/', coalesce(norma::text, ''), coalesce(price::text, ''), "
                                    "coalesce(prize::text, '')), ' ' order by norma, id) from "
                                    "accounts_dep.norm where o_id = %1")
                         .arg(operId));
    }
    // The texts as the grid formats them, with a decimal comma, unlike the stored values from
    // norms().
    QStringList shownColumn(int c) { return columnAt(grid(), c); }
};

TEST_F(NormsWindowTest, ShowsTheOperationsNormsByQuota) {
    QStringList quotas, prices, bonuses, titles;
    QList<int> widths;
    inNorms(1, [&](catalogs::NormsWindow &w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm22"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Норматив"));
        EXPECT_TRUE(w.saveButton->isDefault());
        EXPECT_EQ(w.saveButton->text(), QStringLiteral("Сохранить"));
        EXPECT_EQ(w.deleteButton->text(), QStringLiteral("Удалить"));
        EXPECT_TRUE(w.grid->verticalHeader()->isVisible()) << "row indicator";
        EXPECT_TRUE(w.grid->horizontalHeader()->font().bold());
        for (int c = 0; c < 3; ++c) {
            titles << w.grid->model()->headerData(c, Qt::Horizontal).toString();
            widths << w.grid->columnWidth(c);
        }
        quotas = shownColumn(0);
        prices = shownColumn(1);
        bonuses = shownColumn(2);
        EXPECT_EQ(w.grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
        w.saveButton->click();
    });
    EXPECT_EQ(titles.join(u'|'), QStringLiteral("Норматив|Цена|Премия, %"));
    EXPECT_EQ(widths, (QList<int>{133, 105, 82}));
    EXPECT_EQ(quotas, (QStringList{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("200")}));
    // Prices show at least two decimals: 12.345 keeps three, while 11 becomes "11,00" and 10.5
    // becomes "10,50".
    EXPECT_EQ(prices, (QStringList{QStringLiteral("12,345"), QStringLiteral("11,00"), QStringLiteral("10,50")}));
    EXPECT_EQ(bonuses, (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(NormsWindowTest, AnEditedValueIsStoredOnLeavingItsCellAndTheListResorts) {
    QStringList quotas;
    int rowOfEdited = -1;
    inNorms(1, [&](catalogs::NormsWindow &w) {
        // Tab stores the quota and moves on to the price with its editor open.
        typeIntoCell(0, 0, QStringLiteral("150"), Qt::Key_Tab); // quota 0 -> 150, on to its price
        EXPECT_EQ(norms(1), QStringLiteral("100/11/3 150/12.345/0 200/10.5/5")) << "stored on leaving the cell";
        // Escape here closes only the price's editor, leaving the price unchanged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the price's editor, abandoned
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << "Escape in a cell only ends the cell's edit";
        quotas = shownColumn(0);
        // After resorting, 150 sits between 100 and 200, so the edited norm is at row 1 and the
        // price goes there, not to row 0.
        rowOfEdited = currentRow(w.grid);
        typeIntoCell(rowOfEdited, 1, QStringLiteral("9.75"));
        w.saveButton->click();
    });
    EXPECT_EQ(quotas, (QStringList{QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")}));
    EXPECT_EQ(rowOfEdited, 1) << "the grid stays on the edited norm";
    EXPECT_EQ(norms(1), QStringLiteral("100/11/3 150/9.75/0 200/10.5/5"));
}

TEST_F(NormsWindowTest, ANewRowBelowTheLastGetsTheOperationAndSavingShowsTheNewCountAndLowestPrice) {
    bool newRowFlag = false;
    int rowsBeforeTyping = 0;
    QStringList listAfter;
    int recNoAfter = 0;
    QString countAfter, priceAfter;
    inNorms(
        5,
        [&](catalogs::NormsWindow &w) {
            // Operation 5 has one norm, so Down from row 0 adds row 1, marked "*", with IsNewRow
            // set.
            grid()->setCurrentIndex(grid()->model()->index(0, 0));
            QTest::keyClick(grid(), Qt::Key_Down); // below the last row: a new row
            newRowFlag = w.IsNewRow;
            rowsBeforeTyping = grid()->model()->rowCount();
            EXPECT_EQ(w.grid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
            // Each cell is left with Tab and the next editor dismissed with Escape; the first
            // store inserts the row and the later ones update it, giving one new norm, not three.
            typeIntoCell(1, 0, QStringLiteral("500"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // A comma typed as the separator is stored as 27.5.
            typeIntoCell(currentRow(w.grid), 1, QStringLiteral("27,5"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            typeIntoCell(currentRow(w.grid), 2, QStringLiteral("7"));
            EXPECT_FALSE(w.IsNewRow);
            // Escape on the grid itself, not on an editor, closes the window.
            QTest::keyClick(w.grid, Qt::Key_Escape); // "Сохранить" is the cancel button too
            EXPECT_FALSE(w.isVisible());
        },
        [&](catalogs::OperationsWindow &ops) {
            // Runs after the norms window has closed: the operations list stays on record 5 and
            // shows 2 norms with the lowest price 27,5, below the seeded 30.
            listAfter = column(ops.grid, QStringLiteral("VID"));
            recNoAfter = dm().Oper.recNo();
            countAfter = dm().Oper.field(QStringLiteral("norma")).asString();
            priceAfter = dm().Oper.field(QStringLiteral("cena")).asString();
        });
    EXPECT_TRUE(newRowFlag);
    EXPECT_EQ(rowsBeforeTyping, 2);
    EXPECT_EQ(norms(5), QStringLiteral("0/30/0 500/27.5/7")) << "one new row, not one per cell";
    EXPECT_EQ(recNoAfter, 5) << "the operations list stays on its record number";
    EXPECT_EQ(countAfter, QStringLiteral("2"));
    EXPECT_EQ(priceAfter, QStringLiteral("27,5"));
    EXPECT_EQ(listAfter.size(), 5);
}

TEST_F(NormsWindowTest, LeavingAnUntouchedNewRowDropsIt) {
    inNorms(5, [&](catalogs::NormsWindow &w) {
        grid()->setCurrentIndex(grid()->model()->index(0, 1));
        // Up leaves the new row untouched, so it is dropped and the count goes back to 1.
        QTest::keyClick(grid(), Qt::Key_Down);
        EXPECT_EQ(grid()->model()->rowCount(), 2);
        QTest::keyClick(grid(), Qt::Key_Up);
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        EXPECT_FALSE(w.IsNewRow);
        w.saveButton->click();
    });
    EXPECT_EQ(norms(5), QStringLiteral("0/30/0"));
}

TEST_F(NormsWindowTest, DeleteRemovesTheCurrentNormAtOnceButNeverTheLastOne) {
    QStringList afterOne;
    inNorms(1, [&](catalogs::NormsWindow &w) {
        // Row 1 is quota 100 after sorting.
        grid()->setCurrentIndex(grid()->model()->index(1, 0)); // quota 100
        w.deleteButton->click();
        afterOne = shownColumn(0);
        w.deleteButton->click();
        // Of three norms, the first two clicks delete one each; the third is refused because only
        // one norm is left.
        w.deleteButton->click(); // the last one stays
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        w.saveButton->click();
    });
    EXPECT_EQ(afterOne, (QStringList{QStringLiteral("0"), QStringLiteral("200")}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.norm where o_id = 1")), QStringLiteral("1"));
    // Deleting asks nothing, and refusing the last norm says nothing either.
    EXPECT_TRUE(messages.boxes().empty()) << "nothing asked, nothing said: " << messages.summary().toStdString();
    // The catalog action gives false for an operation's only remaining norm.
    EXPECT_TRUE(catalogs::deleteNorm(dm(), value(QStringLiteral("select max(id) from accounts_dep.norm where o_id = 1"))
                                               .toLongLong()) == false);
}

TEST_F(NormsWindowTest, AValueThatCannotBeStoredStaysInItsCellAndSavingTriesItAgain) {
    bool openAfterFirstSave = false;
    QString shownAfterError;
    inNorms(1, [&](catalogs::NormsWindow &w) {
        // Storing this bonus fails with a standard error box, and the typed text stays in the
        // cell.
        typeIntoCell(0, 2, QStringLiteral("99999999999")); // beyond the range of the bonus column
        shownAfterError = shownColumn(2).first();
        // Saving tries the pending value again, which gives the second box and keeps the window
        // open; after 15 is typed, saving stores it.
        w.saveButton->click();
        openAfterFirstSave = w.isVisible();
        typeIntoCell(0, 2, QStringLiteral("15"));
        w.saveButton->click();
    });
    EXPECT_EQ(shownAfterError, QStringLiteral("99999999999"));
    EXPECT_TRUE(openAfterFirstSave);
    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
    EXPECT_EQ(norms(1), QStringLiteral("0/12.345/15 100/11/3 200/10.5/5"));
}

// A value beyond what the database keeps is refused with the window's own message; it
// stays in its cell, and the value at the bound is stored.
TEST_F(NormsWindowTest, AValueAboveItsBoundIsRefusedAndStaysInItsCell) {
    // The column index, a text just above the bound, the window's message for it, and the bound
    // itself.
    struct Case {
        int column;
        const char *above, *message, *bound;
    };
    // the quota last: storing it moves the row to the end of the list
    const Case cases[] = {{1, "1000000,01", "Цена не может быть больше 1 000 000!", "1000000"},
                          {2, "1001", "Премия не может быть больше 1000 %!", "1000"},
                          {0, "1000001", "Норматив не может быть больше 1 000 000!", "1000000"}};
    QStringList shown;
    inNorms(1, [&](catalogs::NormsWindow &w) {
        for (const Case &c : cases) {
            // The value above the bound raises the window's own error box and stays shown; typing
            // the bound then stores it, so row 0 ends as 1000000/1000000/1000.
            typeIntoCell(0, c.column, QString::fromUtf8(c.above));
            shown << shownColumn(c.column).first();
            typeIntoCell(0, c.column, QString::fromUtf8(c.bound));
        }
        w.saveButton->click();
    });
    ASSERT_EQ(messages.boxes().size(), 3u) << messages.summary().toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages.boxes()[i].kind, platform::BoxKind::Error);
        EXPECT_EQ(messages.boxes()[i].text, QString::fromUtf8(cases[i].message));
        EXPECT_EQ(shown[i], QString::fromUtf8(cases[i].above));
    }
    // Checked as a substring because, with quota 1000000, the edited norm now follows the other
    // two.
    EXPECT_THAT(norms(1).toStdString(), ::testing::HasSubstr("1000000/1000000/1000"));
}

TEST_F(NormsWindowTest, AnEmptyCellIsStoredAsEmptyAndTheTitleBarKeepsWhatWasStored) {
    inNorms(1, [&](catalogs::NormsWindow &w) {
        // An empty text opens the editor with F2 and clears it, so the price is stored as NULL.
        typeIntoCell(2, 1, QString()); // the price of quota 200 emptied
        // Closed by the title bar rather than by saving, yet the emptied price stays stored;
        // min(price) skips the NULL and gives 11.
        w.close();
    });
    EXPECT_EQ(norms(1), QStringLiteral("0/12.345/0 100/11/3 200//5"));
    EXPECT_EQ(value(QStringLiteral("select min(price) from accounts_dep.norm where o_id = 1")), QStringLiteral("11"));
}

TEST_F(NormsWindowTest, AnOperationWithoutNormsGetsARowToTypeInto) {
    // Operation 20 has no norms at all.
    db.admin(QStringLiteral("insert into accounts_dep.oper(id, vid, naimen, i_id) values (20, 3, 0, 3)"));
    // Only the journal is shown; showFor below opens the norms window directly, and the callback
    // expects one new row ready for typing.
    app::forms().Form1->show();
    whenShown(&window(), [&] {
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        EXPECT_TRUE(window().IsNewRow);
        typeIntoCell(0, 1, QStringLiteral("4,25"));
        window().saveButton->click();
    });
    window().showFor(20);
    EXPECT_EQ(norms(20), QStringLiteral("0/4.25/0"));
}

TEST_F(NormsWindowTest, NormActionsWriteNullsAndKeepTheLastNorm) {
    // Called without any window: a NULL price for operation 5, and the new row reads "0//0".
    const qint64 id = catalogs::addNorm(dm(), 5, catalogs::NormColumn::Price, QVariant(QMetaType::fromType<double>()));
    EXPECT_EQ(norms(5), QStringLiteral("0/30/0 0//0"));
    // An empty QVariant of int type stores the quota as SQL NULL.
    catalogs::changeNorm(dm(), id, catalogs::NormColumn::Quota, QVariant(QMetaType::fromType<int>()));
    EXPECT_EQ(value(QStringLiteral("select norma is null from accounts_dep.norm where id = %1").arg(id)), QStringLiteral("t"));
    EXPECT_TRUE(catalogs::deleteNorm(dm(), id));
    const qint64 last = value(QStringLiteral("select id from accounts_dep.norm where o_id = 5")).toLongLong();
    // Only the seeded norm is left, so the action refuses with false.
    EXPECT_FALSE(catalogs::deleteNorm(dm(), last));
    EXPECT_EQ(norms(5), QStringLiteral("0/30/0"));
}

} // namespace
