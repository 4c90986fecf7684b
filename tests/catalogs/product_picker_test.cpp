/*
 * Tests for the product picker against a seeded catalog. Each test opens the picker through pick()
 * and drives it from inside the shown window with whenShown. It then checks what pick() hands back
 * once the window has closed. The tests cover the layout, narrowing the list by typed text
 * regardless of case, which keys edit the search box and which move the grid, and the result when
 * nothing is chosen or nothing is listed.
 */
#include "catalog_fixture.h"

namespace {

using namespace catalogs_test;
using catalogs::PickedProduct;

// Seeded products: 1 КР-100, 2 ПЛ-200, 3 ШК-300.
class ProductPickerTest : public CatalogFixture {
protected:
    catalogs::ProductPicker &picker() { return *f().Form3; }
    // act runs while pick() is showing the window, so every act here ends by closing it with Exit,
    // Escape or a double click; the optional result is what pick() returns afterwards.
    std::optional<PickedProduct> pickWith(std::function<void(catalogs::ProductPicker &)> act) {
        whenShown(&picker(), [this, act] { act(picker()); });
        return picker().pick();
    }
    // Reads the shown marks column of the grid as text, after any narrowing by the search box.
    QStringList marks() { return column(picker().grid, QStringLiteral("MARKA")); }
};

TEST_F(ProductPickerTest, ShowsMarksAndBoxesWithASearchBoxOnlyWhilePicking) {
    QStringList boxes;
    bool searchShown = false;
    auto p = pickWith([&](catalogs::ProductPicker &w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm3"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Изделия"));
        EXPECT_EQ(w.grid->columnWidth(0), 315);
        EXPECT_EQ(w.grid->columnWidth(1), 67);
        EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Марка изделия"));
        EXPECT_EQ(w.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Коробки"));
        EXPECT_EQ(w.findChildren<QPushButton *>().size(), 1) << "no button but \"Выход\"";
        searchShown = w.searchEdit->isVisible();
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        // Box sizes come back as displayed text with a comma decimal separator, not as stored
        // numbers.
        boxes = column(w.grid, QStringLiteral("massa"));
        w.exitButton->click();
    });
    // Leaving with the Exit button yields no product at all, unlike an empty product.
    EXPECT_FALSE(p);
    EXPECT_TRUE(searchShown);
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("0,25"), QStringLiteral("1,5"), QStringLiteral("3")}));
    // After pick() returns, the search box is hidden again and the product dataset is closed.
    EXPECT_FALSE(picker().searchEdit->isVisibleTo(&picker()));
    EXPECT_FALSE(dm().Izdel.isOpen());
}

TEST_F(ProductPickerTest, TypingNarrowsOtherKeysEditTheBoxAndOnlyADoubleClickChooses) {
    // A fourth mark with trailing spaces checks that the result is trimmed while the grid still
    // shows the stored text.
    db.admin(QStringLiteral("insert into accounts_dep.izdel(id, marka) values (4, 'ПЛ-250   ')"));
    QStringList narrowed, afterDelete;
    bool openAfterEnter = false;
    auto p = pickWith([&](catalogs::ProductPicker &w) {
        // Lowercase "пл-" still keeps both ПЛ rows, so matching ignores case.
        type(w.searchEdit, QStringLiteral("пл-"));
        narrowed = marks();
        // Home, Delete, End and Left act on the search text and do not move the grid.
        QTest::keyClick(w.searchEdit, Qt::Key_Home);
        EXPECT_EQ(w.searchEdit->cursorPosition(), 0);
        QTest::keyClick(w.searchEdit, Qt::Key_Delete);
        EXPECT_EQ(w.searchEdit->text(), QStringLiteral("л-"));
        QTest::keyClick(w.searchEdit, Qt::Key_End);
        QTest::keyClick(w.searchEdit, Qt::Key_Left);
        EXPECT_EQ(w.searchEdit->cursorPosition(), 1);
        w.searchEdit->clear();
        afterDelete = marks();
        type(w.searchEdit, QStringLiteral("П"));
        // With "П" typed, the rows are ПЛ-200 and ПЛ-250. Down moves the grid to row 1 (ПЛ-250, id
        // 4) while focus stays in the search box, so the later double click on row 1 picks id 4.
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        EXPECT_EQ(currentRow(w.grid), 1);
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        // Enter must leave the window open; only a double click chooses.
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
        openAfterEnter = w.isVisible();
        doubleClickRow(w.grid, 1);
    });
    EXPECT_EQ(narrowed, (QStringList{QStringLiteral("ПЛ-200"), QStringLiteral("ПЛ-250   ")}));
    EXPECT_EQ(afterDelete.size(), 4);
    EXPECT_TRUE(openAfterEnter) << "Enter chooses nothing";
    ASSERT_TRUE(p);
    EXPECT_EQ(p->marka, QStringLiteral("ПЛ-250")) << "trimmed";
    EXPECT_EQ(p->productId, 4);
}

TEST_F(ProductPickerTest, EscapeChoosesNothingAndAnEmptyListHandsBackAnEmptyProduct) {
    // Escape closes the picker with no product.
    EXPECT_FALSE(pickWith([](catalogs::ProductPicker &w) { QTest::keyClick(w.searchEdit, Qt::Key_Escape); }));
    auto p = pickWith([&](catalogs::ProductPicker &w) {
        // A search that matches nothing, quote included, leaves an empty grid. Double-clicking it
        // still returns a product, but with id 0 and an empty mark, and no message box.
        type(w.searchEdit, QStringLiteral("Я'"));
        EXPECT_TRUE(marks().isEmpty());
        doubleClickRow(w.grid, 0);
    });
    ASSERT_TRUE(p);
    EXPECT_EQ(p->productId, 0);
    EXPECT_TRUE(p->marka.isEmpty());
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

TEST_F(ProductPickerTest, AQuoteInTheMarkSearchIsAnOrdinaryCharacter) {
    // The doubled quote is SQL escaping, so the stored mark holds a single apostrophe.
    db.admin(QStringLiteral("insert into accounts_dep.izdel(id, marka) values (5, 'О''Нил-7')"));
    QStringList shown;
    auto p = pickWith([&](catalogs::ProductPicker &w) {
        type(w.searchEdit, QStringLiteral("о'н"));
        shown = marks();
        doubleClickRow(w.grid, 0);
    });
    EXPECT_EQ(shown, QStringList{QStringLiteral("О'Нил-7")});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->marka, QStringLiteral("О'Нил-7"));
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

} // namespace
