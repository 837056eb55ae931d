#pragma once

#include <memory>

#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "homes/GoddessHomeView.h"
#include "homes/HomeSidePanel.h"
#include "homes/HomeVC.h"
#include "homes/PubGoodsView.h"
#include "homes/PubGoodsViewDelegate.h"

class GoodsShoppingCart;
namespace sys {
class Button;
}  // namespace sys

// The goddesses' home: tab 0 of the goddesses' bar and the root of their navigation stack. It
// shows the publishing intro once on the device and keeps the goddess's side panel on the
// window.
class GoddessHomeVC : public HomeVC, public PubGoodsViewDelegate, public GoodsShoppingCartDelegate {
public:
    static constexpr const char* kIntroImage = "intro_home_pub";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void showLeftView() override;
    // The publish button on the right of the navigation bar and the side panel on the key
    // window.
    void initializeView() override;
    // Shows or hides the publishing pop-up (made on the first tap); the button's image turns
    // by 45 degrees while it shows.
    void onClickPub();
    // A single goods is picked in the fitting rooms through a cart.
    void pubGoodsViewCollectionSelected() override;
    void pubGoodsViewSystemSelected() override;
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;
    // The dimmed overlay pointing at the publish button; it goes on a tap.
    void showIntrolView();

    const std::shared_ptr<GoddessHomeView>& goddessHomeView() const { return sidePanel_.panel(); }

    const std::shared_ptr<sys::Button>& rightNavButton() const { return rightNavButton_; }
    const std::shared_ptr<PubGoodsView>& pubView() const { return pubView_; }
    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }

protected:
    // Always the goddesses' bar, whoever is signed in by the time the home goes away (a logout
    // clears the session before the stack is replaced).
    std::shared_ptr<HomeManagerView> roleManagerView() const override;

private:
    void turnPublishButton(bool shown);

    HomeSidePanel<GoddessHomeView> sidePanel_;
    std::shared_ptr<sys::Button> rightNavButton_;
    std::shared_ptr<PubGoodsView> pubView_;
    std::shared_ptr<GoodsShoppingCart> cart_;
};
