/*
 * Makes a line edit take only digits and a decimal comma through an event filter the edit owns:
 * any key press whose character is not a digit is swallowed, and "." or "," inserts a comma
 * instead.
 */
#include "platform/widgets/numeric_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {

class DecimalKeyFilter : public QObject {
public:
    explicit DecimalKeyFilter(QLineEdit *box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        const QString text = k->text();
        if (text.isEmpty()) return false;
        const QChar c = text.at(0);
        if (c >= u'0' && c <= u'9') return false;
        // insert puts the comma at the cursor, replacing any selection; the true below stops the
        // original key from typing its own character.
        if (c == u'.' || c == u',') box_->insert(QStringLiteral(","));
        return true;
    }

private:
    QLineEdit *box_;
};

} // namespace

void acceptDecimalKeys(QLineEdit *box) { box->installEventFilter(new DecimalKeyFilter(box)); }

} // namespace platform
