#pragma once

#include <functional>

namespace platform {

// While a statement runs the program is busy, and shows it: the program installs what
// marks it busy (the hourglass) and every statement runs inside a BusySign. Signs nest;
// only the outermost one calls the installed marks.
class BusySign {
public:
    BusySign();
    ~BusySign();
    BusySign(const BusySign &) = delete;
    BusySign &operator=(const BusySign &) = delete;

    // What starts and ends the sign; empty functions show nothing.
    static void install(std::function<void()> on, std::function<void()> off);
    // True while a statement is running.
    static bool active();
};

} // namespace platform
