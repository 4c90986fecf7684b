#pragma once

#include <QApplication>
#include <QCursor>

#include <functional>

namespace platform {

// Runs one event handler. A failed statement or conversion ends the handler where it
// occurred: an open transaction is rolled back first, then the error is shown in the
// standard error box and the window stays as it was.
void guarded(const std::function<void()> &handler);

class DbError;
// Shows a refusal of the server in the standard error box: the user's message for it
// (see refusal.h), the server's own text in the details.
void showRefusal(const DbError &e);

// Shows the hourglass for the life of the guard; an error cannot leave it on.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace platform
