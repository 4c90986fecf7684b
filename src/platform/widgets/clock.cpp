/*
 * now() returns the fixed moment while it is valid and the system clock otherwise; the installers
 * set the default locale and two font substitutions.
 */
#include "platform/widgets/clock.h"

#include "platform/data/field_value.h"

#include <QFont>
#include <QLocale>

namespace platform {

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void Clock::setFixed(const QDateTime &moment) { g_fixed = moment; }

void installRussianLocale() {
    QLocale::setDefault(russianLocale());
}

void installFonts() {
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace platform
