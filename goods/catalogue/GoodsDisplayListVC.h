#pragma once

#include "goods/catalogue/GoodsCell.h"
#include "ui/TNBaseCollectionViewController.h"

// The base of the paged goods grids: recommended goods records in goods cells; a tap opens the
// detail that suits the signed-in user's role. It loads nothing itself: each concrete grid
// gives its page request.
class GoodsDisplayListVC : public TNBaseCollectionViewController, public GoodsCellDelegate {
public:
    GoodsDisplayListVC();

    // The back button, pull-down and load-more, then the first page.
    void viewDidLoad() override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    // The points hidden, the screen the cell's delegate.
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    // A goddess (or nobody signed in) gets the single goods detail; a man the detail of the
    // goods in its source, with the recommending goddess.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    void goodsCellDelete(GoodsCell& cell) override { (void)cell; }
};
