#pragma once

#include <QString>

class QLineEdit;

namespace platform {

class Dataset;

// The search box under a list. Up and Down move the list's dataset to the previous and
// the next row while the focus stays in the box.
enum class SearchKeys {
    // Every other key acts in the box as usual.
    ArrowsOnly,
    // Keys that act only when pressed (Delete, Home, End, the left and right arrows) do
    // nothing in the box; typed characters and Backspace still reach it, and Enter,
    // Escape and Tab still act on the window.
    DiscardOtherKeys,
};
void moveListWithArrows(QLineEdit *box, Dataset &list, SearchKeys keys);

// The client filter of a search: rows whose field begins with typed, as typed (neither
// trimmed nor escaped: a quote is part of the value, see RowFilter).
QString beginsWithFilter(const QString &field, const QString &typed);
// Narrows list to the rows whose field begins with typed; an empty text shows every row.
void applySearch(Dataset &list, const QString &field, const QString &typed);

} // namespace platform
