#pragma once

// The form kit: what every window's constructor uses to build its controls, so that a
// constructor reads as the list of the window's areas.
//  - named<W>(parent, "Edit1", args...): a control with its objectName in one call;
//  - labelled<W>(parent, "Label1", "Логин", "Edit1"): an input with its label, the label's
//    buddy and the input's accessible name set from the label's text;
//  - buttonRow({...}, {...}): a row of buttons, the second group pushed to the right;
//  - row(...)/column(...): section layouts of widgets and layouts, returned to the caller;
//  - makeDefault / cancelsWith: the default button (Enter) and the cancel button (Escape).

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <variant>

namespace platform::form {

// A control of type W, created as W(args..., parent), named name.
template <class W, class... Args>
W *named(QWidget *parent, const QString &name, Args &&...args) {
    W *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// Makes label name input for screen readers and for tests: the label's buddy and the
// input's accessible name (the label's text without its "&" mnemonic).
void nameBy(QLabel *label, QWidget *input);
// An accessible name for a control without a label (grids, lists).
void accessibleName(QWidget *w, const QString &name);

// An input with its label. The label is returned through label when asked for.
template <class W, class... Args>
W *labelled(QWidget *parent, const QString &labelName, const QString &caption, const QString &inputName,
            QLabel **label = nullptr, Args &&...args) {
    auto *l = named<QLabel>(parent, labelName, caption);
    W *input = named<W>(parent, inputName, std::forward<Args>(args)...);
    nameBy(l, input);
    if (label) *label = l;
    return input;
}

// A push button; it does not react to Enter unless it is made the default button.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int minimumWidth = 0);

// An item of a section layout: a widget, a layout, a fixed space (int) or a stretch.
struct Stretch {
    int factor = 1;
};
using Item = std::variant<QWidget *, QLayout *, int, Stretch>;

// Section layouts built from their items, returned for the caller to place.
QHBoxLayout *row(std::initializer_list<Item> items, int spacing = -1);
QVBoxLayout *column(std::initializer_list<Item> items, int spacing = -1);
void addItems(QBoxLayout *layout, std::initializer_list<Item> items);

// A row of buttons: left ones first, then a stretch, then right ones.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> left, std::initializer_list<QWidget *> right = {});

// The window's root layout with the given margins and spacing.
QVBoxLayout *rootColumn(QWidget *window, int margin = 4, int spacing = 4);

// b becomes the default button (Enter presses it); every other button of its window
// loses the default.
void makeDefault(QPushButton *b);
// Escape in window presses b (instead of just closing the window).
void cancelsWith(QDialog *window, QPushButton *b);

// The frame of a window: the buttons of its title bar and whether it can be resized.
enum class Frame {
    AsIs,         // the platform's default for the widget
    Dialog,       // a dialog that can be resized, with a title and a close box
    FixedDialog,  // a dialog of fixed size with a title and a close box
    FixedDialogWithMenu, // as FixedDialog, with the system menu
    MainWindow,   // a top-level window of fixed size that can be minimized
};
// What every window sets first: its form name (objectName), its caption when given, its
// frame and the program's window font (Tahoma 8).
void window(QWidget *w, const QString &formName, const QString &caption = {}, Frame frame = Frame::AsIs);

// Sets the tab order of the listed widgets, first to last.
void tabOrder(std::initializer_list<QWidget *> widgets);

} // namespace platform::form
