#include "platform/widgets/bootstrap.h"

#include "platform/widgets/clock.h"

#include <QApplication>
#include <QStyleFactory>

#include <clocale>

namespace platform {

void bootstrapApplication() {
    QApplication::setApplicationName(QStringLiteral("kolvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Табель"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    std::setlocale(LC_NUMERIC, "C");
    installRussianLocale();
    installFonts();
}

} // namespace platform
