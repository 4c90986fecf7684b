#include "platform/widgets/bootstrap.h"

#include "platform/widgets/clock.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include <clocale>

namespace platform {

namespace {

// Fusion, with passwords shown as "*" characters.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void bootstrapApplication() {
    // No display name: the desktop would add it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("kolvan"));
    QApplication::setStyle(new ProgramStyle);
    std::setlocale(LC_NUMERIC, "C");
    installRussianLocale();
    installFonts();
}

} // namespace platform
