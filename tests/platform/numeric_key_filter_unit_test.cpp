/*
 * Checks allowNumericKeys on a QLineEdit. A Decimal box lets digits and the decimal comma through
 * and turns "." into ","; a Digits box takes digits only. Editing keys still work, and text pasted
 * from the clipboard is not filtered. Each case builds its own edit, installs the filter and feeds
 * it key events one character at a time.
 */
#include "platform/widgets/numeric_key_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using platform::NumericKeys;

namespace {

// One case: the kind of box, the UTF-8 text typed and the text the box must then hold.
struct TypedCase {
    NumericKeys kind;
    const char *typed;
    const char *shown;
};

// Lets gtest print a failing case readably, for example: decimal box, typed "12.5".
std::ostream &operator<<(std::ostream &os, const TypedCase &c) {
    return os << (c.kind == NumericKeys::Decimal ? "decimal box, " : "digits box, ") << "typed \"" << c.typed << '"';
}

// Types text key by key as a keyboard does, whatever its alphabet.
void type(QLineEdit &edit, const QString &text) {
    // The events carry key code 0 and only the character as text, so the filter must judge by the
    // text, which is how Cyrillic letters reach it. Each press is followed by its release.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &release);
    }
}

class NumericKeysTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(NumericKeysTyped, LetsThroughWhatTheBoxTakes) {
    const TypedCase &c = GetParam();
    QLineEdit edit;
    platform::allowNumericKeys(&edit, c.kind);
    type(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NumericKeysTyped,
    ::testing::Values(TypedCase{NumericKeys::Decimal, "12.5", "12,5"},          // "." becomes the decimal comma
                      TypedCase{NumericKeys::Decimal, "1a2b,3-+ e", "12,3"},    // letters, signs and blanks go
                      TypedCase{NumericKeys::Decimal, "ёЖ7", "7"},               // so do Cyrillic letters
                      TypedCase{NumericKeys::Digits, "8.5", "85"},              // whole numbers only
                      TypedCase{NumericKeys::Digits, "1,2x3", "123"}));

// With no kind given, allowNumericKeys uses its default. Trace: "123", Backspace leaves "12", Home
// moves before "1", Delete removes it, leaving "2".
TEST(NumericKeyFilter, BackspaceAndEditingKeysStillWork) {
    QLineEdit edit;
    platform::allowNumericKeys(&edit);
    QTest::keyClicks(&edit, QStringLiteral("123"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

// The clipboard text holds a space and letters, yet after Ctrl+V it stands in the Digits box
// unchanged.
TEST(NumericKeyFilter, DoesNotStopPasting) {
    QLineEdit edit;
    platform::allowNumericKeys(&edit, NumericKeys::Digits);
    QApplication::clipboard()->setText(QStringLiteral("8 часов"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // Whoever reads the box parses it: the filter is no guarantee of a number.
    EXPECT_EQ(edit.text(), QStringLiteral("8 часов"));
}

} // namespace
