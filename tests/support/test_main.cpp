#include "platform/widgets/clock.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kolvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Табель"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::installRussianLocale();
    platform::installFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
