#pragma once

#include <QString>

#include <optional>

namespace platform {

// A typed number with at most `decimals` decimals from min to max (both included), as
// typed with a decimal comma or point; nothing when the text is not such a number.
std::optional<double> boundedDecimal(const QString &text, double min, double max, int decimals);

} // namespace platform
