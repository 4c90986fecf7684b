#pragma once

#include <QLineEdit>
#include <QString>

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

// A search box that narrows its list to the rows whose field begins with the typed text,
// as the user types; Up and Down move the list as keys says.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    SearchBox(Dataset &list, const QString &field, SearchKeys keys, QWidget *parent = nullptr);
    // Shows the box, empty, and the list with every row.
    void startEmpty();

private:
    Dataset &list_;
    QString field_;
};

} // namespace platform
