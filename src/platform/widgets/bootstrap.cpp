#include "platform/widgets/bootstrap.h"

#include "platform/data/busy.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/keyboard_habits.h"

#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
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

// Qt's own texts (the buttons of message boxes, the file dialog, the print preview's tools)
// in Russian, from the catalogue of Qt's translations installed with Qt.
void installQtTranslations() {
    static QTranslator *qtbase = nullptr;
    if (qtbase) return;
    auto *t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Russian translations (qtbase_ru.qm) are not installed: Qt's own texts stay in English");
        delete t;
        return;
    }
    QApplication::installTranslator(t);
    qtbase = t;
}

} // namespace

void bootstrapApplication() {
    // No display name: the desktop would add it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("kolvan"));
    QApplication::setStyle(new ProgramStyle);
    std::setlocale(LC_NUMERIC, "C");
    installRussianLocale();
    installFonts();
    installQtTranslations();
    installKeyboardHabits();
    // Every statement shows the hourglass while it runs: a report's query, a save waiting
    // for a lock (the window system is told at once, before the statement blocks).
    BusySign::install([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
        [] { QApplication::restoreOverrideCursor(); });
}

} // namespace platform
