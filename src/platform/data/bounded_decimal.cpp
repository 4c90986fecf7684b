/*
 * Parses typed text into a number with a limited number of decimals and checks it against a range.
 * Both the check and the result use whole units of the last decimal.
 */
#include "platform/data/bounded_decimal.h"

#include "platform/data/field_value.h"

#include <QLocale>

#include <cmath>

namespace platform {

std::optional<double> boundedDecimal(const QString &text, double min, double max, int decimals) {
    QString t = text.trimmed();
    t.replace(u'.', u',');
    const int comma = int(t.indexOf(u','));
    // Every digit after the comma counts, trailing zeros too: with 2 decimals, "1,250" is refused.
    if (comma >= 0 && t.size() - comma - 1 > decimals) return std::nullopt;
    bool ok = false;
    const double v = russianLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    // Compared in units of the last decimal, so that 0,1 is not below 0.1.
    const double scale = std::pow(10.0, decimals);
    const double units = std::round(v * scale);
    if (units < std::round(min * scale) || units > std::round(max * scale)) return std::nullopt;
    // The value is returned snapped to the decimals, so 1,2 with 2 decimals gives 120 units and
    // returns 1.2.
    return units / scale;
}

} // namespace platform
