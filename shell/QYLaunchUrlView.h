#pragma once

#include <memory>
#include <string>

#include "account/Session.h"
#include "platform/uikit/View.h"

class ShareModel;
namespace sys {
class ImageView;
}

// The promotion pop-up: a picture on a card with a close button, dropping in from above the
// window after a delay; a tap on the picture opens the promoted page in the share screen.
class QYLaunchUrlView : public sys::View {
public:
    static constexpr double kCardWidth = 234;
    static constexpr double kCardHeight = 276;
    static constexpr double kDropDuration = 0.7;
    static constexpr double kCloseDuration = 0.3;
    static constexpr const char* kClickEvent = "home_url_click";
    static constexpr const char* kPictureIdentifier = "QYLaunchUrlView.picture";
    static constexpr const char* kCloseIdentifier = "QYLaunchUrlView.close";

    // Placed its own height above `frame` (outside the screen) until it is shown.
    QYLaunchUrlView(sys::Rect frame, std::string imageUrl, std::shared_ptr<ShareModel> shareModel);

    void afterInit() override;
    void createAnimationView();
    // Drops in after `delay`, only while `session` (the one its promotion came for) stands.
    void showLaunchViewWithDelay(double delay, const Session& session);
    void close();
    void pushToWebView();

    const std::shared_ptr<ShareModel>& shareModel() const { return shareModel_; }
    const std::string& imageUrl() const { return imageUrl_; }
    const sys::ViewPtr& animationView() const { return animationView_; }
    const sys::ViewPtr& alphaView() const { return alphaView_; }
    const std::shared_ptr<sys::ImageView>& pictureView() const { return picture_; }

private:
    void drop();

    std::string imageUrl_;
    std::shared_ptr<ShareModel> shareModel_;
    sys::ViewPtr alphaView_;
    sys::ViewPtr animationView_;
    std::shared_ptr<sys::ImageView> picture_;
};
