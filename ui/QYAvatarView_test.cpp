/*
 * Checks the avatar views inside a running application shell: which profile a tap opens, how rows
 * and columns place their avatars, and what a refresh shows, clears or leaves alone. The fixture
 * starts a delegate with its own navigation stack, so a test taps a view and then looks at the top
 * of that stack. The last test holds back a reply of the fake service to make a picture arrive
 * late.
 */
#include "ui/QYAvatarView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/UserInfo.h"
#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/ImageDownloader.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/QYAvatarsView.h"
#include "ui/UserFavVerticalView.h"
#include "ui/UserHeaderView.h"

namespace {

// The using declaration makes the setter public, so the fixture can install a navigator it can
// inspect.
class TestDelegate : public AppDelegate {
public:
    using AppDelegate::setRootNavigatorController;
};

std::shared_ptr<UserInfo> user(const std::string& uid, std::int64_t gender,
                               const std::string& avatar = {}) {
    // With the default empty avatar the user has no picture URL, so no download starts for it.
    auto info = std::make_shared<UserInfo>();
    info->setUserID(uid);
    info->setGender(gender);
    info->setAvatarUrl(avatar);
    return info;
}

class AvatarViewsTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        delegate = std::make_shared<TestDelegate>();
        delegate->didFinishLaunching(sys::Application::shared(), {});
        // The root is a plain view controller, so a profile on top can only have come from a push.
        navigator = std::make_shared<sys::NavigationController>(
            sys::ViewController::make<sys::ViewController>());
        delegate->setRootNavigatorController(navigator);
        delegate->window()->setRootViewController(navigator);
        sys::Application::shared().setDelegate(delegate);
        loop().runUntilIdle();
    }
    // The profile screen on top after a tap, if one was pushed.
    std::shared_ptr<UserProfileVC> profileOnTop() {
        // The clock moves on before the stack is read. The cast gives null when the top screen is
        // no profile, which is how a test sees that nothing was pushed.
        clock().advance(1);
        return std::dynamic_pointer_cast<UserProfileVC>(navigator->topViewController());
    }
    void tap(const sys::ViewPtr& view) {
        // The view joins the window first, so the tap is dispatched to a view that is on screen.
        delegate->window()->addSubview(view);
        sys::EventDispatch::sharedInstance().tap(view);
    }

    std::shared_ptr<TestDelegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
};

TEST_F(AvatarViewsTest, ATapOpensTheProfileOfTheUsersGender) {
    struct Case {
        std::int64_t gender;
        std::string className;
    };
    for (const Case& c :
         {Case{0, "GoddessProfileVC"}, Case{1, "NormalUserProfileVC"}, Case{-1, ""}}) {
        SCOPED_TRACE(c.gender);
        // Takes away the profile of the case before. Left on top, it would make the case of gender
        // -1 find a profile that its own tap never pushed.
        navigator->popToRootViewControllerAnimated(false);
        const auto avatar = sys::View::make<QYAvatarView>(20.0);
        avatar->setUser(user("31", c.gender));
        tap(avatar);
        const auto profile = profileOnTop();
        if (c.className.empty()) {
            EXPECT_EQ(profile, nullptr);
            continue;
        }
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->className(), c.className);
        EXPECT_EQ(profile->uid(), "31");
    }
}

TEST_F(AvatarViewsTest, AnAvatarOfTheGroupsNeedsAUserId) {
    const auto header = sys::View::make<UserHeaderView>(15.0);
    header->setUser(user("", 0));
    // With an empty id the header opens nothing. The same header opens a page once it gets a user
    // with an id, so the id alone makes the difference.
    tap(header);
    EXPECT_EQ(profileOnTop(), nullptr);
    header->setUser(user("8", 0));
    tap(header);
    ASSERT_NE(profileOnTop(), nullptr);
    // The avatar view itself does not look at the id.
    navigator->popToRootViewControllerAnimated(false);
    const auto avatar = sys::View::make<QYAvatarView>(20.0);
    avatar->setUser(user("", 1));
    tap(avatar);
    EXPECT_NE(profileOnTop(), nullptr);
}

TEST_F(AvatarViewsTest, AShortRowOfAvatarsOverlaps) {
    const QYAvatarsView row({0, 0, 150, 40}, {}, 5, 0);
    ASSERT_EQ(row.avatarsArray().size(), 5u);
    // Radius 20, gap (150 - 200) / 4 = -12.5: each avatar lies 12.5 points over the one before.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& avatar = row.avatarsArray()[i];
        // The step is 40 - 12.5 = 27.5, so the last avatar starts at 110 and ends at 150, the
        // row's right edge.
        EXPECT_EQ(avatar->frame(), (sys::Rect{27.5 * static_cast<double>(i), 0, 40, 40}));
        EXPECT_TRUE(avatar->isHidden());
        EXPECT_EQ(avatar->borderColor(), sys::Color::whiteColor());
        EXPECT_EQ(row.subviews()[i], avatar) << "later avatars lie above";
    }
}

TEST_F(AvatarViewsTest, ARowOfOneAvatarSitsAtItsInset) {
    const QYAvatarsView row({0, 0, 150, 40}, {5, 10, 5, 0}, 1, 2);
    ASSERT_EQ(row.avatarsArray().size(), 1u);
    // The insets are top 5, left 10, bottom 5. The diameter is 40 - 5 - 5 = 30, and the avatar
    // starts at the left and top insets.
    EXPECT_EQ(row.avatarsArray()[0]->frame(), (sys::Rect{10, 5, 30, 30}));
    EXPECT_EQ(row.avatarsArray()[0]->borderWidth(), 2);
}

TEST_F(AvatarViewsTest, RefreshingShowsOneAvatarPerUser) {
    QYAvatarsView row({0, 0, 150, 40}, {}, 5, 0);
    // Two users in a row of five: the first two avatars show and the other three stay hidden.
    row.refreshViewWithUsers({user("1", 0), user("2", 1)});
    std::vector<bool> shown;
    for (const auto& avatar : row.avatarsArray()) shown.push_back(!avatar->isHidden());
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(row.avatarsArray()[1]->user()->userID(), "2");

    std::vector<std::shared_ptr<UserInfo>> many;
    // Seven users for five places: the last avatar holds user "4", and users "5" and "6" are left
    // out.
    for (int i = 0; i < 7; ++i) many.push_back(user(std::to_string(i), 0));
    row.refreshViewWithUsers(many);
    EXPECT_EQ(row.avatarsArray()[4]->user()->userID(), "4");
    row.refreshViewWithUsers({});
    for (const auto& avatar : row.avatarsArray()) EXPECT_TRUE(avatar->isHidden());
}

TEST_F(AvatarViewsTest, TheLikersColumnSpreadsFiveAvatarsOverItsHeight) {
    const auto column = sys::View::make<UserFavVerticalView>(sys::Rect{0, 0, 40, 310});
    ASSERT_EQ(column->avatars().size(), 5u);
    // Step (310 - 150) / 4 + 30 = 70: the first touches the top, the last the bottom.
    EXPECT_EQ(column->avatars()[0]->frame(), (sys::Rect{5, 0, 30, 30}));
    // The last avatar starts at 4 x 70 = 280 and ends at 310, the column's height.
    EXPECT_EQ(column->avatars()[4]->frame(), (sys::Rect{5, 280, 30, 30}));
    EXPECT_EQ(column->direciton(), QYAnimationView::kUp);
    EXPECT_EQ(column->offset(), 70);

    // A marker picture in places 2 and 4 tells a cleared avatar from an untouched one: three users
    // reach place 2 but not place 4.
    const sys::ImagePtr kept = sys::Image::blank({1, 1});
    column->avatars()[2]->setImage(kept);
    column->avatars()[4]->setImage(kept);
    column->setUserInfos({user("1", 0, "http://127.0.0.1:9/a.png"), user("2", 1), user("3", 0)});
    EXPECT_EQ(column->avatars()[0]->user()->userID(), "1");
    EXPECT_EQ(column->avatars()[1]->user(), nullptr);
    EXPECT_EQ(column->avatars()[2]->image(), nullptr) << "a user without an avatar clears it";
    EXPECT_EQ(column->avatars()[4]->image(), kept) << "past the users nothing changes";

    // A touch beside the avatars leaves the column shown.
    column->viewShow(true, false);
    // A plain QYAnimationView hides at this same call, so the column has to behave differently
    // here.
    column->touchesEnded({});
    EXPECT_TRUE(column->show());
}

// A liker without an avatar in place of one whose picture is still loading: the picture
// that comes afterwards is not shown.
TEST_F(AvatarViewsTest, AClearedLikerAvatarStaysClearedWhenTheEarlierPictureComes) {
    testing::FakeService service;
    const sys::Data bytes = sys::Image::blank({4, 4})->pngData();
    service.reply("GET", "/a.png", std::string(bytes.begin(), bytes.end()), 200, "image/png");
    // The reply is kept back until release, so the second list of users is set while the first
    // picture is still on its way.
    service.hold("GET", "/a.png");
    const auto column = sys::View::make<UserFavVerticalView>(sys::Rect{0, 0, 40, 310});
    column->setUserInfos({user("1", 0, service.baseUrl() + "/a.png")});
    // Waits until the request has reached the service. Otherwise the liker could be replaced
    // before there was any download to outlive.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/a.png") == 1; }));
    column->setUserInfos({user("2", 1)});
    EXPECT_EQ(column->avatars()[0]->image(), nullptr);

    service.release("GET", "/a.png");
    bool delivered = false;
    // A second request for the same picture serves as a signal: once it is delivered, the reply
    // has come through and the earlier download has had its chance to touch the avatar. The
    // callback writes to a local by reference, so the test must wait for it before returning.
    sys::ImageDownloader::shared().downloadImage(
        service.baseUrl() + "/a.png", sys::ImageDownloadOptions::None,
        sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType, bool,
                         const std::string&) { delivered = true; }));
    ASSERT_TRUE(loop().runUntil([&] { return delivered; }));
    loop().runUntilIdle();
    EXPECT_EQ(column->avatars()[0]->image(), nullptr);
}

}  // namespace
