#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Today's date and the current time for the whole program. Tests set a fixed moment so
// that "opened on a Saturday" is a test, not a wait.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime &moment); // invalid moment: back to the real clock
};

// Numbers and dates are shown and read in the Russian locale, whatever the machine's.
void installRussianLocale();

// Tahoma and Arial, the fonts the windows and reports are laid out for, stand for DejaVu
// Sans and Liberation Sans where they are not installed.
void installFonts();

} // namespace platform
