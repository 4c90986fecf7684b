#pragma once

#include <QComboBox>
#include <QMetaObject>
#include <QVariant>

namespace platform {

class Dataset;

// A drop-down list of the rows of a dataset (as its filter shows them): each item shows
// the row's list field and stands for the row's key field. The list holds a key value;
// the row with that key is the chosen one, and the dataset's current row follows it. A
// key that no shown row has shows nothing (0 is the usual "nothing chosen").
//
// The list is rebuilt whenever the dataset is opened, closed or re-filtered; the key is
// kept, so a key set before the dataset opens shows its row once it does.
class LookupList : public QComboBox {
    Q_OBJECT
public:
    explicit LookupList(QWidget *parent = nullptr);

    void setListSource(Dataset *ds, const QString &keyField, const QString &listField);
    Dataset *listSource() const { return ds_; }

    // The key of the chosen row, or the key set last (null when none was set).
    QVariant keyValue() const { return key_; }
    // Chooses the row with that key (the dataset moves to it) or, when no row has it,
    // nothing.
    void setKeyValue(const QVariant &key);
    // The text shown: the chosen row's list field, empty when no row is chosen.
    QString text() const { return currentIndex() >= 0 ? currentText() : QString(); }

    // The user picks the item at row (0-based) in the drop-down, which then closes.
    void choose(int row);
    // The user moves the choice by delta items without the drop-down (Up/Down keys, the
    // mouse wheel); the first item when nothing was chosen.
    void step(int delta);

    void showPopup() override;
    void hidePopup() override;

signals:
    // The drop-down closed (after the item picked in it, if any, was taken).
    void closedUp();
    // The user moved the choice without the drop-down (keys, typed letters, the wheel).
    void stepped();

private:
    void rebuild();
    void showKey();
    void take(int row);

    Dataset *ds_ = nullptr;
    QString keyField_;
    QString listField_;
    QVariant key_;
    bool syncing_ = false;
    bool popupOpen_ = false;
    QMetaObject::Connection resetConn_;
};

} // namespace platform
