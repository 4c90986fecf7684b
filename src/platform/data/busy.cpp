/*
 * Keeps one process-wide counter of open BusySigns. Only the first sign to start calls the
 * installed on step, only the last to end calls off, and install replaces both.
 */
#include "platform/data/busy.h"

namespace platform {

namespace {

struct Marks {
    std::function<void()> on, off;
    int depth = 0;
};

Marks &marks() {
    static Marks m;
    return m;
}

} // namespace

BusySign::BusySign() {
    Marks &m = marks();
    if (m.depth++ == 0 && m.on) m.on();
}

BusySign::~BusySign() {
    Marks &m = marks();
    if (--m.depth == 0 && m.off) m.off();
}

void BusySign::install(std::function<void()> on, std::function<void()> off) {
    marks().on = std::move(on);
    marks().off = std::move(off);
}

bool BusySign::active() { return marks().depth > 0; }

} // namespace platform
