#pragma once

#include "catalogs/picks.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {

// The product picker (TForm3, "Изделия"): every product by mark, narrowed as the user
// types the beginning of a mark; a product is chosen by double-click only.
class ProductPicker : public QDialog {
    Q_OBJECT
public:
    explicit ProductPicker(db::DataModule &dm, QWidget *parent = nullptr);

    // Opens Izdel, shows the window with an empty search box and waits; afterwards hides
    // the search box and closes Izdel. The product double-clicked (an empty mark and id 0
    // when the list was empty), or nothing when the window was left with "Выход".
    std::optional<PickedProduct> pick();

    platform::DataGrid *grid;
    QLineEdit *searchEdit;
    QPushButton *exitButton;

public slots:
    void activate();
    void searchChanged();
    void chooseProduct();

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::DataModule &dm_;
    platform::DatasetModel *source_;
    std::optional<PickedProduct> picked_;
};

} // namespace catalogs
