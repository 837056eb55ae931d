#include "chat/MessageReadManager.h"

#include <gtest/gtest.h>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "platform/foundation/URL.h"
#include "platform/kits/PhotoBrowser.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class MessageReadManagerTest : public testing::SandboxTest {
protected:
    static std::shared_ptr<MessageModel> clip(std::int64_t type = 5,
                                              sys::Value ext = sys::Value::dictionary({{"a", 1}})) {
        auto model = std::make_shared<MessageModel>();
        model->type = type;
        model->message =
            std::make_shared<sys::IMMessage>("m", "other", std::vector<sys::IMMessageBody>{});
        model->message->setExt(std::move(ext));
        return model;
    }

    struct Calls {
        std::vector<std::pair<std::shared_ptr<MessageModel>, std::shared_ptr<MessageModel>>> seen;
        MessageReadManager::UpdateViewCompletion completion() {
            return [this](const auto& previous, const auto& current) {
                seen.emplace_back(previous, current);
            };
        }
    };

    MessageReadManager& manager() { return *MessageReadManager::defaultManager(); }
};

TEST_F(MessageReadManagerTest, TapsStartStopAndSwitchClips) {
    const auto a = clip();
    const auto b = clip();
    Calls calls;
    EXPECT_TRUE(manager().prepareMessageAudioModel(a, calls.completion()));
    EXPECT_TRUE(a->isPlaying);
    EXPECT_TRUE(a->isPlayed);
    EXPECT_TRUE(MessageExt::isPlayed(a->message->ext())) << "the mark goes into the extension";

    EXPECT_TRUE(manager().prepareMessageAudioModel(b, calls.completion()));
    EXPECT_FALSE(a->isPlaying);
    EXPECT_TRUE(b->isPlaying);

    EXPECT_FALSE(manager().prepareMessageAudioModel(b, calls.completion()));
    EXPECT_FALSE(b->isPlaying);
    EXPECT_EQ(manager().audioMessageModel(), nullptr);

    using Pair = std::pair<std::shared_ptr<MessageModel>, std::shared_ptr<MessageModel>>;
    EXPECT_EQ(calls.seen, (std::vector<Pair>{{nullptr, a}, {a, b}, {b, nullptr}}));
}

// A played clip is marked in its row; only a received one's extension keeps the mark (one's own
// goes again as it was sent when its first sending stalled or the app closed before it went).
TEST_F(MessageReadManagerTest, PlayingMarksTheExtensionOfReceivedClipsOnly) {
    for (const bool mine : {false, true}) {
        SCOPED_TRACE(mine ? "his own clip" : "a received clip");
        const auto model = clip();
        model->isSender = mine;
        EXPECT_TRUE(manager().prepareMessageAudioModel(model, nullptr));
        EXPECT_TRUE(model->isPlayed);
        EXPECT_EQ(MessageExt::isPlayed(model->message->ext()), !mine);
        EXPECT_EQ(model->message->ext()["a"].asInt(), 1);
        manager().prepareMessageAudioModel(model, nullptr);
    }
}

TEST_F(MessageReadManagerTest, OnlyVoiceClipsPlayAndStoppingNothingAnswersNone) {
    Calls calls;
    const auto textRow = clip(1);
    EXPECT_FALSE(manager().prepareMessageAudioModel(textRow, calls.completion()));
    EXPECT_TRUE(calls.seen.empty());
    EXPECT_FALSE(textRow->isPlayed);
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);

    const auto bare = clip(5, sys::Value());
    EXPECT_TRUE(manager().prepareMessageAudioModel(bare, {}));
    EXPECT_TRUE(bare->isPlayed);
    EXPECT_TRUE(bare->message->ext().isNone()) << "no extension, nothing written";
    EXPECT_EQ(manager().stopMessageAudioModel(), bare);
    EXPECT_FALSE(bare->isPlaying);
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);
}

class PictureScreen : public sys::ViewController {};

TEST_F(MessageReadManagerTest, TheBrowserShowsEachPictureAsAPagePresentedOverTheKeyWindow) {
    const auto window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
    const auto chat = sys::ViewController::make<PictureScreen>();
    window->setRootViewController(chat);
    window->makeKeyAndVisible();
    loop().runUntilIdle();

    const auto picture = sys::Image::named("placeHolder_image_01");
    ASSERT_TRUE(picture);
    const auto url = sys::URL::parse("http://127.0.0.1:9/photo.jpg");
    manager().showBrowserWithImages({picture, *url, std::string("not a picture")});
    const auto stack = manager().photoNavigationController();
    clock().advance(sys::ViewController::kTransitionDuration / 2);
    EXPECT_NEAR(sys::Animation::presentationAlpha(*stack->view()), 0.5, 1e-3)
        << "the browser fades in over the chat";
    clock().advance(sys::ViewController::kTransitionDuration / 2);
    loop().runUntilIdle();

    const auto browser = manager().photoBrowser();
    EXPECT_EQ(manager().keyWindow(), window);
    EXPECT_EQ(chat->presentedViewController(), stack);
    EXPECT_EQ(stack->topViewController(), browser);
    ASSERT_EQ(manager().photos().size(), 3u);
    EXPECT_EQ(manager().photos()[0]->image(), picture);
    EXPECT_EQ(manager().photos()[1]->url(), "http://127.0.0.1:9/photo.jpg");
    EXPECT_EQ(manager().photos()[2]->image(), nullptr) << "a text gives an empty page";
    EXPECT_EQ(manager().photos()[2]->url(), "");
    EXPECT_EQ(manager().photoAtIndex(*browser, 3), nullptr);

    // The first page shows, filling the screen, with the page count, the action button and
    // arrows that hide when nothing happens for a while.
    EXPECT_EQ(browser->photoCount(), 3u);
    EXPECT_EQ(browser->currentIndex(), 0u);
    EXPECT_EQ(browser->photoView()->image(), picture);
    EXPECT_EQ(browser->photoView()->contentMode(), sys::ContentMode::ScaleAspectFill);
    EXPECT_EQ(browser->navigationItem()->title(), "1 / 3");
    EXPECT_TRUE(browser->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(browser->controlsHidden());
    clock().advance(sys::PhotoBrowser::kIdleSeconds);
    loop().runUntilIdle();
    EXPECT_TRUE(browser->controlsHidden());
    browser->setCurrentPhotoIndex(2);
    EXPECT_EQ(browser->photoView()->image(), nullptr);
    EXPECT_EQ(browser->navigationItem()->title(), "3 / 3");

    // No pictures: the pages stay as they were and the browser opens again.
    chat->dismissViewControllerAnimated(false);
    loop().runUntilIdle();
    const auto other = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
    other->makeKeyAndVisible();
    manager().showBrowserWithImages({});
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(manager().photos().size(), 3u);
    EXPECT_EQ(manager().keyWindow(), window) << "the window taken first is kept";
    EXPECT_EQ(chat->presentedViewController(), stack);
}

}  // namespace
