#pragma once

#include <memory>

#include "goods/catalogue/GoodsListVC.h"
#include "goods/detail/GoodsPickingBar.h"

namespace sys {
class Button;
class Label;
}  // namespace sys
class GoodsShoppingCart;

// The catalogue as a goddess sees it while she picks goods for a man: the goods list with the
// caller's cart. The select button of a goods toggles it in the cart; with a multi-pick cart a
// bottom bar counts the picks, opens the cart review and confirms; a single-pick cart submits
// at the first tap. A category list opens on the man's wanted category.
class GoodsChooseVC : public GoodsListVC {
public:
    static constexpr const char* kWantedCategoryPath = "api/tools/lack_info";
    static constexpr double kBarHeight = 60;

    GoodsChooseVC();
    ~GoodsChooseVC() override;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    // Set by the opener before the screen loads; the screen never makes one.
    void setCart(std::shared_ptr<GoodsShoppingCart> cart);
    const std::shared_ptr<sys::Button>& confirmButton() const { return bar_.confirmButton; }
    const std::shared_ptr<sys::Button>& lookButton() const { return bar_.lookButton; }
    const std::shared_ptr<sys::Label>& numLabel() const { return bar_.numLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void requestForMensRequire();
    void createView();
    void refreshBottomView();
    void onClickConfirm();
    void onClickShoppingCart();
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override;

private:
    void showChooser();
    // Marks the goods on screen from the cart and repaints the bar.
    void refreshMarksAndBar();

    std::shared_ptr<GoodsShoppingCart> cart_;
    GoodsPickingBar bar_;
};
