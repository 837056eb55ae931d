#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/ScrollView.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class GoddessPhotosView;
class GoddessStatisticView;
class GoddessToolsView;
class GoodsShoppingCartDelegate;
class QYSegmentView;
class UserInfo;

// The goddess's side panel in a chat with a man: his header (avatar, nickname, weather) with a
// report button, a pick button that opens the picking hub for him, and three tabs: tools (ask
// him for his wardrobe data), album (his photos and tag words) and statistics (his purchases
// and fitting room). It lies on the key window beyond its right edge and slides in over it;
// any tool request that goes out hides it. Its look is the interface file
// "ChatToolsOfGoddessView".
class ChatToolsOfGoddessView : public QYAnimationView, public sys::ScrollViewDelegate {
public:
    static constexpr const char* kNibName = "ChatToolsOfGoddessView";
    static constexpr const char* kPickTitle = "帮他挑衣服";
    static constexpr const char* kReportTitle = "举报";
    static constexpr double kDimmed = 0.5;
    static constexpr double kDimSeconds = 0.2;

    explicit ChatToolsOfGoddessView(sys::Rect frame);
    void afterInit() override;

    const std::shared_ptr<UserInfo>& boyInfo() const { return boyInfo_; }
    // Shows him in the header; the pages get the first man only.
    void setBoyInfo(std::shared_ptr<UserInfo> man);
    std::shared_ptr<GoodsShoppingCartDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoodsShoppingCartDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;
    // Outside the sheet hides the panel; on the header opens his profile; elsewhere nothing.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    void onClickReportButton();
    // Readies the chat cart for him and opens the picking hub.
    void selectGoodsAtSystemGoodsList();
    // Any tool request going out ("NOTI_TOOLS_SENDTOOLS").
    void sendActionSuccess() { viewShow(false, true); }
    void scrollViewDidEndDecelerating(sys::ScrollView& scrollView) override;

    std::shared_ptr<sys::ImageView> headerIV() const { return headerIV_.lock(); }
    std::shared_ptr<sys::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<sys::Label> weatherLabel() const { return weatherLabel_.lock(); }
    std::shared_ptr<sys::Button> reportButton() const { return reportButton_.lock(); }
    std::shared_ptr<sys::Button> pickButton() const { return pickButton_.lock(); }
    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }
    std::shared_ptr<sys::Label> alphaView() const { return alphaView_.lock(); }
    const std::shared_ptr<QYSegmentView>& segmentView() const { return segmentView_; }
    const std::shared_ptr<sys::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<GoddessToolsView>& goddessToolsView() const { return goddessToolsView_; }
    const std::shared_ptr<GoddessPhotosView>& photoView() const { return photoView_; }
    const std::shared_ptr<GoddessStatisticView>& staView() const { return staView_; }
    // The page the scroll view shows.
    std::int64_t currentPage() const;

private:
    void initializeView() override;
    void initializeData() override;
    void showPage(std::int64_t index);
    void openStatistic(std::int64_t index);

    std::shared_ptr<UserInfo> boyInfo_;
    std::weak_ptr<GoodsShoppingCartDelegate> delegate_;
    std::weak_ptr<sys::ImageView> headerIV_;
    std::weak_ptr<sys::Label> nameLabel_;
    std::weak_ptr<sys::Label> weatherLabel_;
    std::weak_ptr<sys::Button> reportButton_;
    std::weak_ptr<sys::Button> pickButton_;
    std::weak_ptr<sys::View> displayView_;
    std::weak_ptr<sys::Label> alphaView_;
    std::weak_ptr<sys::View> toolsView_;
    std::weak_ptr<sys::View> toolsDisplayView_;
    std::shared_ptr<QYSegmentView> segmentView_;
    std::shared_ptr<sys::ScrollView> scrollView_;
    std::shared_ptr<GoddessToolsView> goddessToolsView_;
    std::shared_ptr<GoddessPhotosView> photoView_;
    std::shared_ptr<GoddessStatisticView> staView_;
};
