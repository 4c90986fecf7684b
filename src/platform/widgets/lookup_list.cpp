#include "platform/widgets/lookup_list.h"

#include "platform/data/dataset.h"

#include <algorithm>

namespace platform {

namespace {

// Keys are compared as numbers when both are numbers (a decimal(15) key arrives as a
// double, a caller's key is an integer), otherwise as texts.
bool sameKey(const QVariant &a, const QVariant &b) {
    if (a.isNull() || b.isNull()) return false;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    const bool textA = a.typeId() == QMetaType::QString, textB = b.typeId() == QMetaType::QString;
    if (okA && okB && !(textA && textB)) return x == y;
    return a.toString() == b.toString();
}

} // namespace

LookupList::LookupList(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setMaxVisibleItems(16);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!syncing_ && row >= 0) take(row);
    });
    // The combo box reports every choice the user makes; one made in the drop-down is
    // reported by closedUp once the drop-down has closed.
    connect(this, &QComboBox::activated, this, [this] {
        if (!popupOpen_) emit stepped();
    });
}

void LookupList::setListSource(Dataset *ds, const QString &keyField, const QString &listField) {
    disconnect(resetConn_);
    ds_ = ds;
    keyField_ = keyField;
    listField_ = listField;
    if (ds_) resetConn_ = connect(ds_, &Dataset::reset, this, &LookupList::rebuild);
    rebuild();
}

void LookupList::rebuild() {
    syncing_ = true;
    clear();
    if (ds_ && ds_->isOpen()) {
        const int keyCol = ds_->fieldIndex(keyField_);
        const int listCol = ds_->fieldIndex(listField_);
        for (int r = 0; r < ds_->recordCount(); ++r) {
            const QVariant key = keyCol >= 0 ? ds_->valueAt(r, keyCol) : QVariant();
            addItem(listCol >= 0 ? ds_->valueAt(r, listCol).toString() : QString(), key);
        }
    }
    syncing_ = false;
    showKey();
}

void LookupList::showKey() {
    int row = -1;
    for (int r = 0; r < count() && row < 0; ++r)
        if (sameKey(itemData(r), key_)) row = r;
    syncing_ = true;
    setCurrentIndex(row);
    syncing_ = false;
    if (row >= 0 && ds_ && ds_->recNo() != row + 1) ds_->setRecNo(row + 1);
}

void LookupList::setKeyValue(const QVariant &key) {
    key_ = key;
    showKey();
}

void LookupList::take(int row) {
    key_ = itemData(row);
    if (ds_ && ds_->recNo() != row + 1) ds_->setRecNo(row + 1);
}

void LookupList::choose(int row) {
    if (row >= 0 && row < count()) setCurrentIndex(row);
    emit closedUp();
}

void LookupList::step(int delta) {
    if (count() == 0) return;
    int row = currentIndex() < 0 ? 0 : std::clamp(currentIndex() + delta, 0, count() - 1);
    if (row == currentIndex()) return;
    setCurrentIndex(row);
    emit stepped();
}

void LookupList::showPopup() {
    popupOpen_ = true;
    QComboBox::showPopup();
}

void LookupList::hidePopup() {
    QComboBox::hidePopup();
    // The item clicked in the drop-down becomes current only after the drop-down hides.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!popupOpen_) return;
            popupOpen_ = false;
            emit closedUp();
        },
        Qt::QueuedConnection);
}

} // namespace platform
