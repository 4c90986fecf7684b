#pragma once

namespace platform {

// Keys that act the same in every window of the program:
//   - Tab and Shift+Tab leave a date box for the next or previous control (the arrow keys
//     and typing still move between and change its day, month and year);
//   - Escape in an open drop-down only closes the drop-down; the window's own Escape
//     (closing it, "Выход") waits for the next press.
// Installed once for the application at start.
void installKeyboardHabits();

} // namespace platform
