#pragma once

class QLineEdit;

namespace platform {

// A numeric box: digits and Backspace pass, a typed "." or "," is entered as the
// decimal comma, every other typed character (letters, signs, Ctrl+V) is dropped. Keys
// without a character (arrows, Delete, Enter) act as usual.
void acceptDecimalKeys(QLineEdit *box);

} // namespace platform
