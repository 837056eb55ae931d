/*
 * Runs the picker and its sheet against a real window and screen, with the permission, camera and
 * system version set by the tests. A recording block notes each answer together with what was on
 * screen at that moment, which is how the order of answer, alert and dismissal is checked.
 * Transitions finish when the clock advances by their duration, and posted alerts appear when the
 * loop runs.
 */
#include "ui/WSImagePicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/WSImagePickerActionSheet.h"

namespace {

using Source = sys::ImagePickerSourceType;
using Status = sys::PhotoAuthorizationStatus;

// Holds one visible screen to present over and the record of all answers given during a test.
class WSImagePickerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The screen is put into a visible window before any test presents over it.
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // Adds one entry to all three lists per answer, so the same index describes the same answer in
    // each. The block refers to the fixture and must not outlive it.
    WSImagePicker::Completion recorder() {
        return [this](const WSimagePickerModel& model) {
            answers.push_back(model);
            presentedWhenAnswered.push_back(screen->presentedViewController() != nullptr);
            alertsWhenAnswered.push_back(sys::AlertView::visibleAlerts().size());
        };
    }
    std::shared_ptr<WSImagePicker> show(Source source) {
        auto picker = WSImagePicker::showImagePickerWithType(source, screen, recorder());
        // Lets the presentation animation finish, so that the screen's state can be checked
        // straight away.
        clock().advance(sys::ViewController::kTransitionDuration);
        return picker;
    }

    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
    std::shared_ptr<sys::ViewController> screen = sys::ViewController::make<sys::ViewController>();
    std::vector<WSimagePickerModel> answers;
    std::vector<bool> presentedWhenAnswered;
    std::vector<std::size_t> alertsWhenAnswered;
};

TEST_F(WSImagePickerTest, AUsableSourceIsPresentedUnlessNoScreenIsGiven) {
    // Every permission state in this list lets the picker through; the denied state has its own
    // test.
    for (const Status status : {Status::NotDetermined, Status::Restricted, Status::Authorized}) {
        sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(status);
        const auto picker = show(Source::PhotoLibrary);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(screen->presentedViewController(), picker);
        EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
        EXPECT_EQ(picker->delegate(), picker);
        // Clears the screen without animation, so that the next round presents over it again.
        screen->dismissViewControllerAnimated(false);
    }
    const auto camera = show(Source::Camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sourceType(), Source::Camera);
    screen->dismissViewControllerAnimated(false);

    // The camera is usable here, so null comes from the missing screen alone.
    EXPECT_EQ(WSImagePicker::showImagePickerWithType(Source::Camera, nullptr, recorder()), nullptr);
    // Neither presenting a picker nor lacking a screen counts as an outcome, so the block stays
    // silent.
    EXPECT_TRUE(answers.empty());
}

TEST_F(WSImagePickerTest, NoCameraAnswersStateZeroAndPresentsNothing) {
    sys::ImagePicker::setSourceTypeAvailableForTesting(Source::Camera, false);
    EXPECT_EQ(show(Source::Camera), nullptr);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].completion, WSimagePickerModel::kNoCamera);
    EXPECT_EQ(answers[0].errorMeg, "此设备没有拍照功能");
    // Unlike a denied library, a missing camera brings up no alert that leads to the settings.
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

TEST_F(WSImagePickerTest, DeniedLibraryAnswersStateOneThenLeadsToTheSettings) {
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(Status::Denied);
    // The setting decides, whatever kernel the machine runs.
    sys::Config::shared().setForTesting("system_version", "9.3");
    sys::Application::shared().adoptMachineIdentity({"6.1.0-18-amd64", "x86_64"});
    // Called directly and not through show, so that the answer is checked before the clock or the
    // loop has run.
    EXPECT_EQ(WSImagePicker::showImagePickerWithType(Source::PhotoLibrary, screen, recorder()),
              nullptr);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].completion, WSimagePickerModel::kAccessDenied);
    EXPECT_EQ(answers[0].errorMeg, "访问照片库或拍照被禁止");
    EXPECT_EQ(alertsWhenAnswered[0], 0u) << "the block runs before the alert";

    // The alert was posted, so the loop has to run before it becomes visible.
    loop().runUntilIdle();
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_EQ(alerts[0]->message(), "请至设置-隐私，开启drapolix访问照片权限");
    // Cancel closes the alert and opens no address.
    alerts[0]->pressButtonWithTitle("取消");
    EXPECT_TRUE(sys::Application::shared().openedURLs().empty());

    // The permission is still denied, so a second attempt raises a fresh alert for the other
    // button.
    show(Source::PhotoLibrary);
    loop().runUntilIdle();
    alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->pressButtonWithTitle("前往");
    EXPECT_EQ(sys::Application::shared().openedURLs(),
              (std::vector<std::string>{sys::kApplicationOpenSettingsURLString}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(WSImagePickerTest, BelowVersionEightTheAlertHasOneButton) {
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(Status::Denied);
    // The setting decides, whatever kernel the machine runs.
    sys::Config::shared().setForTesting("system_version", "7.1");
    sys::Application::shared().adoptMachineIdentity({"6.1.0-18-amd64", "x86_64"});
    show(Source::PhotoLibrary);
    // Below version 8 the alert is raised within the check itself and not posted, so the loop is
    // not run first.
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The plain alert carries the text as its title, where the two-button alert has it as the
    // message.
    EXPECT_EQ(alerts[0]->title(), "请至设置-隐私，开启drapolix访问照片权限");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
}

TEST_F(WSImagePickerTest, APictureOrACancelIsAnsweredBeforeThePickerLeaves) {
    auto picker = show(Source::PhotoLibrary);
    const auto image = sys::Image::blank({40, 30});
    picker->pickImageForTesting(image);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].completion, WSimagePickerModel::kPicked);
    EXPECT_EQ(answers[0].image, image);
    ASSERT_TRUE(answers[0].editingInfo);
    // The full picking info is handed on beside the chosen image; without an edited version both
    // refer to the same picture.
    EXPECT_EQ(answers[0].editingInfo->originalImage, image);
    EXPECT_TRUE(answers[0].errorMeg.empty());
    // The picker was still presented when the block ran; the dismissal comes after it and ends
    // with the transition.
    EXPECT_TRUE(presentedWhenAnswered[0]);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // A second picker on the same screen shows that the first one has really left.
    picker = show(Source::Camera);
    picker->cancelForTesting();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].completion, WSimagePickerModel::kCancelled);
    EXPECT_EQ(answers[1].errorMeg, "您已取消拍照或选取照片");
    EXPECT_TRUE(presentedWhenAnswered[1]);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(WSImagePickerTest, TheSheetOpensTheChosenSource) {
    struct Case {
        const char* button;
        // Empty when the button opens no picker.
        std::optional<Source> source;
    };
    for (const Case& c : {Case{"拍照", Source::Camera}, Case{"从照片库选取", Source::PhotoLibrary},
                          Case{"取消", std::nullopt}}) {
        auto sheet =
            WSImagePickerActionSheet::showImagePickerActionSheetWithSuperCtl(screen, recorder());
        EXPECT_EQ(sheet->title(), "");
        // The cancel button follows the two sources, so its index 2 matches neither branch of the
        // click handler.
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        sheet->showInView(screen->view());
        sheet->pressButtonWithTitle(c.button);
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto picker =
            std::dynamic_pointer_cast<WSImagePicker>(screen->presentedViewController());
        // A picker must be there exactly when the case names a source.
        ASSERT_EQ(picker != nullptr, c.source.has_value()) << c.button;
        if (!picker) continue;
        EXPECT_EQ(picker->sourceType(), *c.source);
        // Cancelling in the opened picker proves that the block given to the sheet reached it, and
        // clears the screen for the next case.
        picker->cancelForTesting();
        clock().advance(sys::ViewController::kTransitionDuration);
        EXPECT_EQ(answers.back().completion, WSimagePickerModel::kCancelled) << "the block went on";
    }
    // One answer from each of the two opened pickers; the sheet's own cancel button adds none.
    EXPECT_EQ(answers.size(), 2u);
}

}  // namespace
