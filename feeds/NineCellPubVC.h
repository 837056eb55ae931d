#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feeds/GoodsView.h"
#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Label;
struct Notification;
}  // namespace sys
class GoodsShoppingCart;
class NineCellModel;
class NineCellView;

// A goddess publishes a nine-cell post, or edits one of hers (given fid): nine goods picked
// through the picking hub and ordered by dragging, a text of at least 10 characters, and red
// packets of points for the first goddesses who share it.
class NineCellPubVC : public TNBaseViewController,
                      public GoodsViewDelegate,
                      public GoodsShoppingCartDelegate,
                      public sys::TextViewDelegate,
                      public sys::TextFieldDelegate {
public:
    static constexpr const char* kLoadPath = "/api/goods/feed_update";
    static constexpr const char* kAddPath = "/api/goods/feed_add";
    static constexpr const char* kSavePath = "/api/goods/feed_save";
    static constexpr const char* kHint = "说说为什么挑这件";
    static constexpr std::int64_t kEveryCell = INT64_MAX;

    const std::string& point() const { return point_; }
    void setPoint(std::string point) { point_ = std::move(point); }
    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    std::int64_t addIndex() const { return addIndex_; }

    void viewDidLoad() override;
    void navback() override;
    // A right swipe never leaves the screen: the goddess would lose her post.
    void onRightSwipe() override {}

    void requestData();
    void refreshViewWithNineCellModel(const NineCellModel& post);
    void onClickedConfirm();
    sys::Dictionary postArgument() const;

    void goodsViewSelected(GoodsView& view) override;
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;
    void textViewDidBeginEditing(sys::TextView& textView) override;
    bool textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(sys::TextField& textField) override;
    // A drag of the screen's content puts the keyboard away (the text view's own scrolling
    // does not).
    void scrollViewDidScroll(sys::ScrollView& scrollView) override;
    // The screen rises with the keyboard, so the text and the red packet fields stay in sight.
    void keyboardFrameChanged(const sys::Notification& note);

    const std::shared_ptr<sys::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<NineCellView>& nineView() const { return nineView_; }
    const std::shared_ptr<sys::TextView>& textView() const { return textView_; }
    const std::shared_ptr<sys::TextField>& bagTF() const { return bagTF_; }
    const std::shared_ptr<sys::TextField>& pointTF() const { return pointTF_; }
    const std::shared_ptr<sys::Label>& pointLabel() const { return pointLabel_; }
    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }

    void initializeView() override;

private:
    void refreshTotalPointLabel();
    void refreshNineViewWithSelectedIndex(std::int64_t slot);
    void resignFocus();

    std::int64_t index_ = 0;
    std::shared_ptr<GoodsShoppingCart> cart_;
    std::string point_;
    std::string fid_;
    std::int64_t addIndex_ = 0;
    std::shared_ptr<sys::ScrollView> scrollView_;
    std::shared_ptr<NineCellView> nineView_;
    std::shared_ptr<sys::TextView> textView_;
    std::shared_ptr<sys::TextField> bagTF_;
    std::shared_ptr<sys::TextField> pointTF_;
    std::shared_ptr<sys::Label> pointLabel_;
};
