#pragma once

#include "catalogs/picks.h"

#include "platform/widgets/activated_dialog.h"
#include "platform/widgets/search_box.h"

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
class ProductPicker : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit ProductPicker(db::DataModule &dm, QWidget *parent = nullptr);

    // Opens Izdel, shows the window with an empty search box and waits; afterwards hides
    // the search box and closes Izdel. The product double-clicked (an empty mark and id 0
    // when the list was empty), or nothing when the window was left with "Выход".
    std::optional<PickedProduct> pick();

    platform::DataGrid *grid;
    platform::SearchBox *searchEdit;
    QPushButton *exitButton;

public slots:
    void activate() override;
    void chooseProduct();

private:
    db::DataModule &dm_;
    platform::DatasetModel *source_;
    std::optional<PickedProduct> picked_;
};

} // namespace catalogs
