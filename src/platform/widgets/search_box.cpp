/*
 * Links a line edit to a Dataset. An event filter owned by the box turns Up and Down into prior
 * and next on the dataset. Each text change rewrites the dataset's filter to the rows whose field
 * begins with the text. SearchBox combines both over a stored field name.
 */
#include "platform/widgets/search_box.h"

#include "platform/data/dataset.h"
#include "platform/data/sql_text.h"

#include <QKeyEvent>

namespace platform {

namespace {

class SearchKeyFilter : public QObject {
public:
    SearchKeyFilter(QLineEdit *box, Dataset &list, SearchKeys keys) : QObject(box), list_(list), keys_(keys) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Up:
            list_.prior();
            return true;
        case Qt::Key_Down:
            list_.next();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Backspace:
            return false;
        default:
            break;
        }
        // In DiscardOtherKeys mode, the return below swallows keys with no text or a non-printable
        // first character and lets printable characters through.
        if (keys_ == SearchKeys::ArrowsOnly) return false;
        // A typed character (not a control character such as Ctrl+A) reaches the box; a
        // character outside the basic plane arrives as a pair of UTF-16 units.
        const QList<uint> typed = k->text().toUcs4();
        return typed.isEmpty() || !QChar::isPrint(char32_t(typed.front()));
    }

private:
    Dataset &list_;
    SearchKeys keys_;
};

} // namespace

void moveListWithArrows(QLineEdit *box, Dataset &list, SearchKeys keys) {
    box->installEventFilter(new SearchKeyFilter(box, list, keys));
}

QString beginsWithFilter(const QString &field, const QString &typed) {
    // For field naimen and text "Бол" this gives naimen like, followed by "Бол%" as quoted by
    // sqlQuote.
    return field + QStringLiteral(" like ") + sqlQuote(typed + u'%');
}

void applySearch(Dataset &list, const QString &field, const QString &typed) {
    // An empty text only switches filtering off; the last filter text stays on the dataset.
    if (typed.isEmpty()) {
        list.setFiltered(false);
        return;
    }
    list.setFilter(beginsWithFilter(field, typed));
    list.setFiltered(true);
}

SearchBox::SearchBox(Dataset &list, const QString &field, SearchKeys keys, QWidget *parent)
    : QLineEdit(parent), list_(list), field_(field) {
    moveListWithArrows(this, list, keys);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &typed) { applySearch(list_, field_, typed); });
}

void SearchBox::startEmpty() {
    show();
    // clear emits textChanged only when there was text to remove, hence the explicit call below.
    clear();
    applySearch(list_, field_, QString()); // also when the box was empty already
}

} // namespace platform
