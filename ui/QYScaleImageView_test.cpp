/*
 * Runs the viewer in a key window on a hand-driven clock, so that each stage of growing, shrinking
 * and saving can be seen on its own. Taps and long presses go through the event dispatcher, while
 * the sheet's buttons are fired directly. The photo library and the user centre are shared
 * instances, so the saving tests set the library's state before they open a viewer. What the user
 * is told is read from the toasts found in the window.
 */
#include "ui/QYScaleImageView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/TNActionSheet.h"
#include "ui/TNListScreenTestFixture.h"

namespace {

const sys::Rect kThumbnail{40, 100, 60, 60};

class QYScaleImageViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>();
        window->makeKeyAndVisible();
    }
    // Returns a viewer that has finished growing: the 0.5 seconds match kScaleSeconds, so the
    // background is already dark. Passing false leaves out the picture.
    std::shared_ptr<QYScaleImageView> openViewer(bool withPicture = true) {
        auto viewer = sys::View::make<QYScaleImageView>(kThumbnail);
        window->addSubview(viewer);
        if (withPicture) viewer->setImage(sys::Image::blank({30, 30}, 1, sys::Color::black()));
        viewer->startScaleAnimatingWithRect(kThumbnail, true, true);
        clock().advance(0.5);
        return viewer;
    }
    std::shared_ptr<TNActionSheet> sheet() { return window->findFirst<TNActionSheet>(); }
    std::vector<std::string> toasts() const { return listtest::toastTexts(*window); }
    // Returns void because ASSERT_NE needs that; when it fails it ends this helper, not the
    // calling test. Button 0 is the saving one, as the long press test checks.
    void saveFromTheSheet(const std::shared_ptr<QYScaleImageView>& viewer) {
        sys::EventDispatch::sharedInstance().longPress(viewer, clock());
        const auto shown = sheet();
        ASSERT_NE(shown, nullptr);
        clock().advance(0.3);
        shown->buttons()[0]->sendActions(sys::ControlEvent::TouchUpInside);
        clock().advance(0.3);
    }

    std::shared_ptr<sys::Window> window;
};

TEST_F(QYScaleImageViewTest, GrowsToTheScreenThenDarkens) {
    auto viewer = sys::View::make<QYScaleImageView>(kThumbnail);
    window->addSubview(viewer);
    viewer->startScaleAnimatingWithRect(kThumbnail, true, true);
    // The new frame can be read as soon as the animation starts, while the background changes
    // after the clock has run the full half second.
    EXPECT_EQ(viewer->frame(), (sys::Rect{0, 0, 320, 568}));
    EXPECT_EQ(viewer->backgroundColor(), sys::Color::clear());
    clock().advance(0.5);
    EXPECT_EQ(viewer->backgroundColor(), sys::Color::rgba(0, 0, 0, 0.8));
    EXPECT_EQ(viewer->contentMode(), sys::ContentMode::ScaleAspectFit);
    EXPECT_TRUE(viewer->spinner()->isHidden());
    viewer->startLoadingAnimation();
    EXPECT_TRUE(viewer->spinner()->isAnimating());
    // The centre of 320 by 568, although the spinner was placed in a 60 by 60 view.
    EXPECT_EQ(viewer->spinner()->center(), (sys::Point{160, 284}));
}

TEST_F(QYScaleImageViewTest, ATapShrinksItBackIntoTheThumbnailAndRemovesIt) {
    const auto viewer = openViewer();
    sys::EventDispatch::sharedInstance().tap(viewer);
    clock().advance(0.35);  // the tap is told once a second tap can no longer come
    EXPECT_EQ(viewer->backgroundColor(), sys::Color::clear());
    EXPECT_EQ(viewer->frame(), kThumbnail);
    // The frame already equals the thumbnail, but the viewer stays in the window until the shrink
    // has run its time.
    EXPECT_EQ(viewer->superview(), window);
    clock().advance(0.5);
    EXPECT_EQ(viewer->superview(), nullptr);

    auto plain = sys::View::make<QYScaleImageView>(kThumbnail);
    window->addSubview(plain);
    // With both animations off, the viewer goes as soon as the tap is recognized, with no further
    // half second to wait for.
    plain->startScaleAnimatingWithRect(kThumbnail, false, false);
    sys::EventDispatch::sharedInstance().tap(plain);
    clock().advance(0.35);
    EXPECT_EQ(plain->superview(), nullptr);
}

TEST_F(QYScaleImageViewTest, ALongPressOffersToSaveThePicture) {
    const auto viewer = openViewer();
    sys::EventDispatch::sharedInstance().longPress(viewer, clock());
    const auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    // Saving comes first and cancelling second; the other tests press by this position.
    ASSERT_EQ(shown->buttons().size(), 2u);
    EXPECT_EQ(shown->buttons()[0]->title(), "保存图片");
    EXPECT_EQ(shown->buttons()[1]->title(), "取消");
}

TEST_F(QYScaleImageViewTest, APictureNotYetThereOffersNothing) {
    // The viewer is open and fully grown, so the missing picture is the one reason for having no
    // sheet.
    const auto viewer = openViewer(false);
    sys::EventDispatch::sharedInstance().longPress(viewer, clock());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(QYScaleImageViewTest, SavingTellsTheAlbumsAnswer) {
    struct Case {
        sys::PhotoAuthorizationStatus status;
        std::string toast;
        std::size_t saved;
    };
    // Denied access must give the failure toast and store nothing; granted access must give the
    // success toast and store one picture.
    for (const Case& c :
         {Case{sys::PhotoAuthorizationStatus::Denied, "保存图片失败", 0},
          Case{sys::PhotoAuthorizationStatus::Authorized, "图片保存到系统相册", 1}}) {
        SCOPED_TRACE(c.toast);
        // The library outlives a pass of the loop, so it is emptied to make the saved count belong
        // to this case alone.
        sys::PhotoLibrary::shared().resetForTesting();
        sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(c.status);
        const auto viewer = openViewer();
        saveFromTheSheet(viewer);
        EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
        EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), c.saved);
        // Lets the toast run out and takes the viewer away, since the next case shares the window
        // and expects exactly one toast.
        clock().advance(1.1);
        viewer->removeFromSuperview();
    }
}

// The album keeps the picture; its answer is the session's that saved it.
TEST_F(QYScaleImageViewTest, ASavedPicturesAnswerIsHeardOnlyWhileItsSessionStands) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID("1001");
    // A user has to be signed in first, so that the logout below ends the session in which the
    // save began.
    UserCenter::sharedInstance().saveCurrentUser(user);
    sys::PhotoLibrary::shared().resetForTesting();
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Authorized);
    const auto viewer = openViewer();
    sys::EventDispatch::sharedInstance().longPress(viewer, clock());
    const auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    clock().advance(0.3);
    shown->buttons()[0]->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u) << "saved at the press";
    // The picture is already stored, so ending the session here can hold back the toast but not
    // undo the save.
    UserCenter::sharedInstance().logout();
    clock().advance(0.3);
    EXPECT_TRUE(toasts().empty());
}

}  // namespace
