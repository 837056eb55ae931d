#pragma once

#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys
class SceneLinkCustomModelItem;
class ShareView;
class TaokeManager;

// The detail of one goods, opened with its id: picture, title, price, points (goddesses only),
// size hint and buy button; a goddess also collects and shares it, and a tap on the picture
// opens its picture-and-text page.
class GoodsDetailVC : public TNBaseViewController {
public:
    static constexpr const char* kNibName = "GoodsDetailVC";
    static constexpr const char* kTitle = "商品详情";
    static constexpr const char* kPath = "/api/goods/goods_info";
    static constexpr const char* kSource = "4";

    GoodsDetailVC();

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::shared_ptr<SceneLinkCustomModelItem>& model() const { return model_; }

    void viewDidLoad() override;
    void initializeView() override;
    void requestData();
    void refreshView();
    void refreshFavButton();
    // Does nothing until the goods is loaded.
    void onClickFav();
    void onClickShare();
    void onClickBuy();
    void imageviewTap(sys::GestureRecognizer& recognizer);

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::Label>& pointLabel() const { return pointLabel_; }
    const std::shared_ptr<sys::Label>& sizeLabel() const { return sizeLabel_; }
    const std::shared_ptr<sys::Button>& buyButton() const { return buyButton_; }
    const std::shared_ptr<sys::ImageView>& soldOutIV() const { return soldOutIV_; }
    // Goddesses only; none for a man.
    const std::shared_ptr<sys::Button>& favButton() const { return favButton_; }
    static std::shared_ptr<ShareView>& sharePanel();
    static int& pictureTapCount();

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::string gid_;
    std::shared_ptr<SceneLinkCustomModelItem> model_;
    std::shared_ptr<TaokeManager> tkmanager_;
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::Label> pointLabel_;
    std::shared_ptr<sys::Label> sizeLabel_;
    std::shared_ptr<sys::Button> buyButton_;
    std::shared_ptr<sys::ImageView> soldOutIV_;
    std::shared_ptr<sys::Button> favButton_;
};
