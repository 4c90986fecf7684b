/*
 * Watches key presses on one line edit and passes each typed character through typed(). When the
 * result differs from what was typed, the filtered text is inserted by hand and the original key
 * is swallowed.
 */
#include "platform/widgets/numeric_key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

// The filter is a child of the edit, so it is deleted together with it.
NumericKeyFilter::NumericKeyFilter(QLineEdit *edit, NumericKeys kind) : QObject(edit), edit_(edit), kind_(kind) {
    edit->installEventFilter(this);
}

QChar NumericKeyFilter::typed(NumericKeys kind, QChar c) {
    if (c >= u'0' && c <= u'9') return c;
    if (c == u'\b') return c;
    if (kind == NumericKeys::Decimal) {
        if (c == u',') return c;
        if (c == u'.') return u',';
    }
    return QChar();
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const QString text = k->text();
    // Shortcuts and keys that type nothing go on as they are.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (text.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return false;
    if (text.size() == 1 && !text[0].isPrint()) return false; // Enter, Escape, Tab
    QString passed;
    for (QChar c : text) {
        // Where the minus goes: the cursor, or the start of the selection it replaces.
        const bool selected = edit_->hasSelectedText();
        const int at = selected ? edit_->selectionStart() : edit_->cursorPosition();
        // A minus is kept only as the first character this key passes, at position 0, and only
        // over a selection or when the text has no minus yet. In "-5" with the cursor at 0, a
        // typed "-" goes on to typed() and is dropped.
        if (signed_ && c == u'-' && passed.isEmpty() && at == 0 && (selected || !edit_->text().startsWith(u'-'))) {
            passed += c;
            continue;
        }
        if (QChar t = typed(kind_, c); !t.isNull()) passed += t;
    }
    // When every character passed unchanged, the edit handles the key itself. Otherwise insert()
    // replaces any selection, and a key whose characters were all dropped, or one typed into a
    // read-only edit, is swallowed.
    if (passed == text) return false;
    if (!passed.isEmpty() && !edit_->isReadOnly()) edit_->insert(passed);
    return true;
}

NumericKeyFilter *allowNumericKeys(QLineEdit *edit, NumericKeys kind) { return new NumericKeyFilter(edit, kind); }

} // namespace platform
