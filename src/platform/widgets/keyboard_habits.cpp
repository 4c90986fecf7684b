#include "platform/widgets/keyboard_habits.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace platform {

namespace {

bool isTab(const QKeyEvent *k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
}

class KeyboardHabits : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
        case QEvent::ShortcutOverride: {
            // Claimed for the open drop-down, the key reaches it (and closes it) instead of
            // firing the window's shortcut.
            const auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape && QApplication::activePopupWidget()) {
                e->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(e);
            auto *date = qobject_cast<QDateTimeEdit *>(watched);
            if (!date || !isTab(k)) break;
            // The window moves the focus on from the date box, as it does from any other
            // control; the date box itself would step to its next section.
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            QKeyEvent moveOn(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                             back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *window = date->window();
            if (window && window != date) QCoreApplication::sendEvent(window, &moveOn);
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installKeyboardHabits() {
    static KeyboardHabits *habits = nullptr;
    if (habits) return;
    habits = new KeyboardHabits(qApp);
    qApp->installEventFilter(habits);
}

} // namespace platform
