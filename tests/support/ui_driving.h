#pragma once

// Driving windows from a test as a user would: typing, double-clicking, acting on a modal
// window once it is shown, reading a grid.

#include "platform/widgets/data_grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Types text into a widget key by key, each key carrying its character (Cyrillic
// included, a character outside the basic plane as its pair of UTF-16 units), as a
// keyboard sends it.
inline void type(QWidget *w, const QString &text) {
    for (int i = 0; i < text.size();) {
        const int units = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString c = text.mid(i, units);
        i += units;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(w, &release);
    }
}

// Runs act once window is shown (modally, by the call that follows); a window still open
// after act is closed, and the test fails, so that no test waits for ever.
inline void whenShown(QWidget *window, std::function<void()> act) {
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, window, act] {
        if (!window->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act();
        if (window->isVisible()) {
            ADD_FAILURE() << window->objectName().toStdString() << " was left open";
            if (auto *d = qobject_cast<QDialog *>(window)) d->reject();
        }
    });
    timer->start();
}

// The texts of one column of a grid, top to bottom.
inline QStringList columnAt(const QAbstractItemView *grid, int col) {
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, col), Qt::DisplayRole).toString();
    return out;
}
inline QStringList column(const platform::DataGrid *grid, const QString &field) {
    const auto &cols = grid->dataSource()->columns();
    for (int i = 0; i < int(cols.size()); ++i)
        if (cols[size_t(i)].field == field) return columnAt(grid, i);
    ADD_FAILURE() << "no column " << field.toStdString();
    return {};
}

// The row of the grid's current index (-1 when none).
inline int currentRow(const QAbstractItemView *grid) {
    return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
}

// Double-clicks row r of a grid.
inline void doubleClickRow(QAbstractItemView *grid, int r, int col = 0) {
    const QRect rect = grid->visualRect(grid->model()->index(r, col));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace testsupport
