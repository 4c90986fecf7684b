// The key handling of numeric boxes and of the search boxes under lists.
#include "platform/widgets/numeric_keys.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/widgets/search_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each character is sent as a key press with no key code, only its text, so filters must judge by
// the text alone.
void typeChars(QWidget *w, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST(DecimalKeys, DigitsPassAFullStopOrCommaBecomesACommaAndEverythingElseIsDropped) {
    struct Case {
        const char *typed;
        const char *shown;
    };
    // Letters, including Cyrillic ones, signs and spaces are dropped. Two full stops give two
    // commas, so a second separator is not refused.
    const Case cases[] = {{"12.5", "12,5"}, {"12,5", "12,5"}, {"1a2-3+e", "123"}, {"Ж7 ", "7"}, {"..", ",,"}};
    for (const Case &c : cases) {
        QLineEdit box;
        platform::acceptDecimalKeys(&box);
        typeChars(&box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    QLineEdit box;
    platform::acceptDecimalKeys(&box);
    typeChars(&box, QStringLiteral("125"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), QStringLiteral("1")) << "Backspace, the arrows and Delete act as usual";
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("1")) << "nothing is pasted";
}

TEST(SearchBoxKeys, OnlyCharactersAndBackspaceReachABoxThatDiscardsOtherKeys) {
    // Both modes consume the arrows. DiscardOtherKeys also drops Home and Delete, while ArrowsOnly
    // lets them edit, so that Home then Delete removes the first letter.
    for (auto keys : {platform::SearchKeys::DiscardOtherKeys, platform::SearchKeys::ArrowsOnly}) {
        QLineEdit box;
        // A list that is never opened: the arrows move nothing, and are consumed all the same.
        platform::Connection c;
        platform::Dataset list(c);
        platform::moveListWithArrows(&box, list, keys);
        typeChars(&box, QStringLiteral("Ан'"));
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClick(&box, Qt::Key_Up);
        const bool discards = keys == platform::SearchKeys::DiscardOtherKeys;
        EXPECT_EQ(box.text(), discards ? QStringLiteral("Ан'") : QStringLiteral("н'"));
        QTest::keyClick(&box, Qt::Key_End);
        // Backspace reaches the box in both modes.
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_EQ(box.text(), discards ? QStringLiteral("Ан") : QStringLiteral("н"));
    }
}

TEST(SearchBoxKeys, TheFilterIsTheTypedBeginningAsTyped) {
    // The typed text keeps its leading space and its quote as typed. It is put between quotes and
    // followed by %.
    EXPECT_EQ(platform::beginsWithFilter(QStringLiteral("fio"), QStringLiteral(" O'B")), QStringLiteral("fio like ' O'B%'"));
}

} // namespace
