/*
 * Free helpers that a window's constructor calls in turn. Controls get their names and accessible
 * names, box layouts are filled from variant items, and the window gets its frame flags and font.
 * The row, column and button-row builders create layouts without a parent, so the caller must
 * place each one in a parent layout or widget. makeDefault clears the other buttons only when b
 * already sits inside its window, because b->window() is what it searches.
 */
#include "platform/widgets/form_kit.h"

#include <QKeyEvent>
#include <QShortcut>

namespace platform::form {

// Every '&' is removed and not only the mnemonic one, so "&Логин" gives the accessible name
// "Логин" and a literal "&&" loses both signs.
void nameBy(QLabel *label, QWidget *input) {
    label->setBuddy(input);
    QString text = label->text();
    text.remove(u'&');
    input->setAccessibleName(text.trimmed());
}

void accessibleName(QWidget *w, const QString &name) { w->setAccessibleName(name); }

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int minimumWidth) {
    auto *b = named<QPushButton>(parent, name, caption);
    // With autoDefault off, a focused button in a dialog does not take Enter; a minimumWidth of
    // zero or less keeps the style's width.
    b->setAutoDefault(false);
    if (minimumWidth > 0) b->setMinimumWidth(minimumWidth);
    return b;
}

void addItems(QBoxLayout *layout, std::initializer_list<Item> items) {
    // Each item is handled by the alternative it holds: an int is a fixed spacing in pixels and a
    // Stretch is a stretch factor.
    for (const Item &item : items) {
        if (auto *w = std::get_if<QWidget *>(&item))
            layout->addWidget(*w);
        else if (auto *l = std::get_if<QLayout *>(&item))
            layout->addLayout(*l);
        else if (auto *space = std::get_if<int>(&item))
            layout->addSpacing(*space);
        else if (auto *s = std::get_if<Stretch>(&item))
            layout->addStretch(s->factor);
    }
}

QHBoxLayout *row(std::initializer_list<Item> items, int spacing) {
    auto *l = new QHBoxLayout;
    // A negative spacing, the default -1, keeps the spacing the layout inherits from its style or
    // parent.
    if (spacing >= 0) l->setSpacing(spacing);
    addItems(l, items);
    return l;
}

QVBoxLayout *column(std::initializer_list<Item> items, int spacing) {
    auto *l = new QVBoxLayout;
    if (spacing >= 0) l->setSpacing(spacing);
    addItems(l, items);
    return l;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> left, std::initializer_list<QWidget *> right) {
    auto *l = new QHBoxLayout;
    for (QWidget *w : left) l->addWidget(w);
    // The stretch always sits between the groups, so with no right group the left buttons still
    // stay at the left edge.
    l->addStretch(1);
    for (QWidget *w : right) l->addWidget(w);
    return l;
}

QVBoxLayout *rootColumn(QWidget *window, int margin, int spacing) {
    // Because it is built with the window as parent, this layout becomes the window's own top
    // layout.
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(spacing);
    return l;
}

void makeDefault(QPushButton *b) {
    if (QWidget *w = b->window()) {
        for (QPushButton *other : w->findChildren<QPushButton *>())
            if (other != b) other->setDefault(false);
    }
    b->setDefault(true);
}

void cancelsWith(QDialog *window, QPushButton *b) {
    auto *s = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    s->setContext(Qt::WindowShortcut);
    // Escape presses b when b is shown and enabled, rejects the dialog when b is hidden, and does
    // nothing when b is shown but disabled. Using b as the connection's context ends the handler
    // once b is destroyed.
    QObject::connect(s, &QShortcut::activated, b, [window, b] {
        if (!b->isVisible())
            window->reject();
        else if (b->isEnabled())
            b->click();
    });
}

void window(QWidget *w, const QString &formName, const QString &caption, Frame frame) {
    w->setObjectName(formName);
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    constexpr Qt::WindowFlags fixedDialog =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    switch (frame) {
    case Frame::AsIs:
        break;
    case Frame::Dialog:
        w->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        break;
    case Frame::FixedDialog:
        w->setWindowFlags(fixedDialog);
        break;
    case Frame::FixedDialogWithMenu:
        w->setWindowFlags(fixedDialog | Qt::WindowSystemMenuHint);
        break;
    case Frame::MainWindow:
        // Unlike the dialog frames, this one is a plain Qt::Window that keeps its system menu and
        // can be minimized.
        w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        break;
    }
    // setWindowFlags hides a widget that is already shown, so this call belongs before show(). The
    // font applies to every child that does not set its own.
    w->setFont(QFont(QStringLiteral("Tahoma"), 8));
}

void tabOrder(std::initializer_list<QWidget *> widgets) {
    QWidget *prev = nullptr;
    for (QWidget *w : widgets) {
        // Each widget is chained after the one before it, so a list of one widget or none sets
        // nothing.
        if (prev) QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

} // namespace platform::form
