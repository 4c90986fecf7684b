#include "app/forms.h"
#include "platform/widgets/clock.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kolvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Табель"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::installRussianLocale();
    platform::installFonts();
    return app::runProgram(db::ConnectionDefaults{}, QApplication::arguments().mid(1));
}
