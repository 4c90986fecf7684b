#pragma once

#include <utility>

namespace platform {

// Runs the given step when the scope ends, however it ends (a return, a thrown error):
//   Afterwards closer([&q] { q.close(); });
// The step must not throw.
template <class Step>
class [[nodiscard]] Afterwards {
public:
    explicit Afterwards(Step step) : step_(std::move(step)) {}
    ~Afterwards() { step_(); }
    Afterwards(const Afterwards &) = delete;
    Afterwards &operator=(const Afterwards &) = delete;

private:
    Step step_;
};

} // namespace platform
