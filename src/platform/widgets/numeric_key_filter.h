#pragma once

#include <QObject>

class QLineEdit;

namespace platform {

// What a numeric box lets through as the user types.
enum class NumericKeys {
    Decimal, // digits, the decimal comma and Backspace; a typed "." becomes ","
    Digits,  // digits and Backspace only
};

// Filters the characters typed into a line edit. Keys that type nothing (arrows, Delete,
// Tab, Enter) and shortcuts (Ctrl+C, Ctrl+V, ...) are not touched: pasting still works,
// so whoever reads such a box parses its text and refuses what is not a number.
class NumericKeyFilter : public QObject {
    Q_OBJECT
public:
    NumericKeyFilter(QLineEdit *edit, NumericKeys kind);

    // What a typed character becomes in a box of this kind: the character itself, the
    // decimal comma for ".", or nothing (a null character) when it is discarded.
    static QChar typed(NumericKeys kind, QChar c);

    // A signed box also takes a minus typed at its start, once.
    void setSigned(bool on) { signed_ = on; }
    bool isSigned() const { return signed_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit_;
    NumericKeys kind_;
    bool signed_ = false;
};

// Installs the filter on edit (owned by it) and returns it.
NumericKeyFilter *allowNumericKeys(QLineEdit *edit, NumericKeys kind = NumericKeys::Decimal);

} // namespace platform
