/*
 * Lists the data module's Izdel products for choosing one. pick opens Izdel, starts the search box
 * empty, runs the dialog modally and returns what chooseProduct stored. When pick leaves, it hides
 * the search box and closes Izdel again. A double-click on the grid is the only way to make a
 * choice.
 */
#include "catalogs/product_picker.h"

#include "db/data_module.h"
#include "platform/data/afterwards.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/search_box.h"

#include <QLineEdit>

namespace catalogs {

namespace form = platform::form;

ProductPicker::ProductPicker(db::DataModule &dm, QWidget *parent) : ActivatedDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TForm3"), QStringLiteral("Изделия"));

    // The products.
    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("Изделия"));
    source_ = new platform::DatasetModel(
        &dm_.Izdel,
        {
            {QStringLiteral("MARKA"), QStringLiteral("Марка изделия"), 315},
            {QStringLiteral("massa"), QStringLiteral("Коробки"), 67, Qt::AlignLeft | Qt::AlignVCenter},
        },
        this);
    grid->setDataSource(source_);
    // This is the only connection to chooseProduct: there is no choose button, and Enter is not
    // wired to it.
    connect(grid, &platform::DataGrid::dblClick, this, &ProductPicker::chooseProduct);

    // The search box, shown while the window serves as a picker.
    searchEdit = form::named<platform::SearchBox>(this, QStringLiteral("Edit1"), dm_.Izdel, QStringLiteral("marka"),
                                                   platform::SearchKeys::ArrowsOnly);
    form::accessibleName(searchEdit, QStringLiteral("Поиск по марке"));
    // Hidden after construction; pick's clean-up hides it again on every return.
    searchEdit->hide();

    // Leaving without a choice.
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 75);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    form::cancelsWith(this, exitButton);

    auto *root = form::rootColumn(this);
    form::addItems(root, {grid, searchEdit, form::buttonRow({}, {exitButton})});
    // Stretch index 0 is the grid, which takes all the spare height.
    root->setStretch(0, 1);
    form::tabOrder({searchEdit, grid, exitButton});
    resize(420, 480);
}

std::optional<PickedProduct> ProductPicker::pick() {
    dm_.Izdel.open();
    platform::Afterwards afterwards([this] {
        searchEdit->hide();
        dm_.Izdel.close();
    });
    searchEdit->startEmpty();
    // Reset so that leaving with "Выход" returns nothing rather than the previous choice.
    picked_.reset();
    exec();
    return picked_;
}

void ProductPicker::activate() {
    if (searchEdit->isVisible()) searchEdit->setFocus();
}

void ProductPicker::chooseProduct() {
    platform::guarded([this] {
        const platform::Dataset &products = dm_.Izdel;
        PickedProduct product;
        // An empty or closed list still yields a product, with an empty mark and id 0. The caller
        // therefore gets a value, not nothing.
        if (products.isOpen() && !products.isEmpty()) {
            product.marka = products.field(QStringLiteral("marka")).asString().trimmed();
            product.productId = products.field(QStringLiteral("id")).asInt64();
        }
        picked_ = product;
        accept();
    });
}

} // namespace catalogs
