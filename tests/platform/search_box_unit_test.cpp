// The key handling of the search boxes under lists.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/widgets/search_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each event has key code 0 and carries only text, so the box gets plain characters with no key
// identity such as Home or Delete.
void typeChars(QWidget *w, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST(SearchBoxKeys, OnlyCharactersAndBackspaceReachABoxThatDiscardsOtherKeys) {
    for (auto keys : {platform::SearchKeys::DiscardOtherKeys, platform::SearchKeys::ArrowsOnly}) {
        QLineEdit box;
        // A list that is never opened: the arrows move nothing, and are consumed all the same.
        platform::Connection c;
        platform::Dataset list(c);
        // Hooks the box's key handling to the list according to the chosen mode.
        platform::moveListWithArrows(&box, list, keys);
        typeChars(&box, QStringLiteral("Ан'"));
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClick(&box, Qt::Key_Up);
        const bool discards = keys == platform::SearchKeys::DiscardOtherKeys;
        // With DiscardOtherKeys, Home and Delete are dropped and the text stays whole; with
        // ArrowsOnly they reach the box, moving to the start and deleting А.
        EXPECT_EQ(box.text(), discards ? QStringLiteral("Ан'") : QStringLiteral("н'"));
        QTest::keyClick(&box, Qt::Key_End);
        // Backspace reaches the box in both modes and removes the trailing apostrophe.
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_EQ(box.text(), discards ? QStringLiteral("Ан") : QStringLiteral("н"));
    }
}

TEST(SearchBoxKeys, TheFilterIsTheTypedBeginningAsTyped) {
    // The leading space and letter case are kept as typed, the quote is doubled and % is appended.
    EXPECT_EQ(platform::beginsWithFilter(QStringLiteral("fio"), QStringLiteral(" O'B")), QStringLiteral("fio like ' O''B%'"));
}

} // namespace
