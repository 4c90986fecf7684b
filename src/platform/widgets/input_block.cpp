/*
 * An application-wide event filter that swallows input and close events aimed at one window or at
 * any widget inside it. Painting and every other event type pass untouched.
 */
#include "platform/widgets/input_block.h"

#include <QApplication>
#include <QEvent>

namespace platform {

InputBlock::InputBlock(QWidget *window) : window_(window) { qApp->installEventFilter(this); }

InputBlock::~InputBlock() { qApp->removeEventFilter(this); }

bool InputBlock::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    // Events for other windows pass through. Once the window is destroyed, the QPointer becomes
    // null and nothing is blocked any more.
    if (!w || !window_ || (w != window_ && !window_->isAncestorOf(w))) return false;
    event->ignore(); // a close event is accepted unless ignored
    return true;
}

} // namespace platform
