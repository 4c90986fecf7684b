/*
 * Checks that a LookupList bound to a Dataset shows the caption of the row whose id equals its
 * key, moves the dataset onto that row, follows the dataset's filter and closing, and reports
 * drop-down choices and keyboard steps through separate signals. Before each test the fixture
 * opens a Connection on the test database, gives the dataset an inline values query ordered by id,
 * and binds the list to it. Each test then opens the dataset itself, so a key can be set while the
 * dataset is still closed.
 */
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/widgets/lookup_list.h"
#include "support/test_db.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Requisition lines with decimal(15) keys, as the enterprise's views give them.
class LookupListTest : public ::testing::Test {
protected:
    // The connection is opened before anything uses it, and the list is bound last, with the
    // dataset still closed.
    void SetUp() override {
        conn.setConnectionString(db.driverText());
        conn.open();
        // The fourth id, 900000000000004, does not fit in 32 bits, so keys are carried as 64-bit
        // values. Ordering by id fixes the record numbers the tests expect: 950001 is record 1 and
        // 900000000000004 is record 4.
        lines.setSql(QStringLiteral(
            "select id::t_id as id, id_doc::t_id as id_doc, s_caption from (values (950001, 900001, '1. КР-100'), "
            "(950002, 900001, '2. ПЛ-200'), (950003, 900002, '1. ШК-300'), (900000000000004, 900002, '2. Большой ключ')) "
            "v(id, id_doc, s_caption) order by id"));
        // Binds id as the key column and s_caption as the text that is shown.
        list.setListSource(&lines, QStringLiteral("id"), QStringLiteral("s_caption"));
    }
    // Returns the texts of all items now in the list, in list order, for comparison with expected
    // captions.
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.itemText(i);
        return out;
    }
    // Members are built in this order and destroyed in reverse, so the list goes before the
    // dataset it is bound to, and the dataset goes before the connection it references.
    testsupport::TestDatabase db;
    Connection conn;
    Dataset lines{conn, QStringLiteral("lines")};
    LookupList list;
};

// Opening the dataset applies a key set earlier. Key 0 matches no row, so the text clears while
// keyValue still reports 0.
TEST_F(LookupListTest, AKeySetBeforeOpeningShowsItsRowOnceOpenAndMovesTheDataset) {
    list.setKeyValue(qint64(950002));
    EXPECT_EQ(list.text(), QString());
    lines.open();
    EXPECT_EQ(list.text(), QStringLiteral("2. ПЛ-200"));
    EXPECT_EQ(lines.field(QStringLiteral("id")).asInt64(), 950002);
    list.setKeyValue(qint64(900000000000004)); // a key beyond 32 bits
    EXPECT_EQ(list.text(), QStringLiteral("2. Большой ключ"));
    EXPECT_EQ(lines.field(QStringLiteral("id")).asInt64(), 900000000000004);
    list.setKeyValue(0);
    EXPECT_EQ(list.text(), QString()) << "no row has key 0: nothing is shown";
    EXPECT_EQ(list.keyValue().toLongLong(), 0);
}

// A filter that hides the chosen row keeps the key. When another filter brings row 950003 back,
// its caption shows again and the dataset is moved onto it.
TEST_F(LookupListTest, FollowsTheFilterAndKeepsTheKey) {
    lines.open();
    list.setKeyValue(qint64(950003));
    lines.setFilter(QStringLiteral("id_doc=900001"));
    lines.setFiltered(true);
    EXPECT_EQ(items(), (QStringList{QStringLiteral("1. КР-100"), QStringLiteral("2. ПЛ-200")}));
    EXPECT_EQ(list.text(), QString()) << "the chosen line is filtered away";
    // Changing the filter text while filtering stays on applies the new filter at once.
    lines.setFilter(QStringLiteral("id_doc=900002"));
    EXPECT_EQ(list.text(), QStringLiteral("1. ШК-300"));
    EXPECT_EQ(lines.field(QStringLiteral("id")).asInt64(), 950003) << "the dataset stands on the chosen row";
    lines.close();
    EXPECT_EQ(list.count(), 0);
}

// choose(2) takes the third item, 950003 at record 3, and emits closedUp only. Each Down key or
// step(-1) moves one row and emits stepped. Trace: Down goes to 900000000000004, then two steps
// back reach 950002 at record 2, which gives 1 + 2 = 3 stepped signals and still one closedUp.
TEST_F(LookupListTest, ChoosingInTheDropDownReportsTheCloseUpStepsReportTheMove) {
    lines.open();
    list.setKeyValue(0);
    QSignalSpy closed(&list, &LookupList::closedUp);
    QSignalSpy stepped(&list, &LookupList::stepped);
    list.choose(2);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(list.keyValue().toLongLong(), 950003);
    EXPECT_EQ(lines.recNo(), 3);

    // Without focus the key click would not reach the list.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.text(), QStringLiteral("2. Большой ключ"));
    EXPECT_EQ(list.keyValue().toLongLong(), 900000000000004);
    EXPECT_EQ(stepped.count(), 1);
    list.step(-1);
    list.step(-1);
    EXPECT_EQ(list.text(), QStringLiteral("2. ПЛ-200"));
    EXPECT_EQ(lines.recNo(), 2);
    EXPECT_EQ(stepped.count(), 3);
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
