/*
 * Drives the picture picker as a person or a client would and checks what its delegate hears.
 * Pickers are presented on a root screen inside a key window, with a recording delegate that keeps
 * the answer and dismisses. Presenting and dismissing both take a transition, so tests advance the
 * fixture's clock before they look at what is presented. Buttons are found by walking the view
 * tree and are then addressed by position. The shared photo library carries state, so tests that
 * count its pictures case by case reset it first.
 */
#include "platform/uikit/ImagePicker.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

// Dismisses the picker as the client's delegates do.
struct Chooser : sys::ImagePickerDelegate {
    void didFinishPicking(sys::ImagePicker& picker,
                          const sys::ImagePickerMediaInfo& info) override {
        // Copies the info, so the tests can read it after the callback has returned. A second pick
        // overwrites the first.
        picked = info;
        picker.dismissViewControllerAnimated(true);
    }
    void didCancel(sys::ImagePicker& picker) override {
        cancelled = true;
        picker.dismissViewControllerAnimated(true);
    }
    std::optional<sys::ImagePickerMediaInfo> picked;
    bool cancelled = false;
};

// The buttons of the picker's screen, in drawing order.
void collectButtons(const sys::View& view, std::vector<std::shared_ptr<sys::Button>>& out) {
    // Walks depth first and adds a button before anything nested in it. The tests rely on this
    // order: 取消 is expected at index 0, and the pictures or the shutter after it.
    for (const auto& child : view.subviews()) {
        if (auto button = std::dynamic_pointer_cast<sys::Button>(child)) out.push_back(button);
        collectButtons(*child, out);
    }
}

std::vector<std::shared_ptr<sys::Button>> buttonsOf(sys::ImagePicker& picker) {
    std::vector<std::shared_ptr<sys::Button>> out;
    collectButtons(*picker.view(), out);
    return out;
}

// Owns the window, the presenting screen and the delegate for the length of a test. The picker
// keeps only a weak reference to its delegate, so without this shared pointer the choice would
// reach nobody.
class ImagePickerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<sys::ImagePicker> presentedPicker(
        bool allowsEditing,
        sys::ImagePickerSourceType source = sys::ImagePickerSourceType::PhotoLibrary) {
        auto picker = std::make_shared<sys::ImagePicker>();
        // The source, the editing flag and the delegate are set before presenting, so they are in
        // place by the time the picker's view is needed.
        picker->setSourceType(source);
        picker->setAllowsEditing(allowsEditing);
        picker->setDelegate(chooser);
        screen->presentViewController(picker, true);
        // Lets the animated presentation run its full length, so the test starts with the picker
        // settled on screen.
        clock().advance(sys::ViewController::kTransitionDuration);
        return picker;
    }
    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
    std::shared_ptr<sys::ViewController> screen = std::make_shared<sys::ViewController>();
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(ImagePickerTest, PickedImageReachesTheDelegateWhichDismisses) {
    // The second pass presents on the same screen, which works because the first one ends with the
    // picker dismissed.
    for (const bool editing : {false, true}) {
        auto picker = presentedPicker(editing);
        EXPECT_EQ(screen->presentedViewController(), picker);
        const auto image = sys::Image::blank({100, 50});
        picker->pickImageForTesting(image);
        ASSERT_TRUE(chooser->picked);
        EXPECT_EQ(chooser->picked->originalImage, image);
        // Compares pointers, not pixels. With editing allowed the edit is the very image that was
        // picked; without it there must be none.
        EXPECT_EQ(chooser->picked->editedImage, editing ? image : nullptr);
        // The delegate asked for an animated dismissal, so the screen lets go of the picker only
        // after the transition's time has passed.
        clock().advance(sys::ViewController::kTransitionDuration);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

TEST_F(ImagePickerTest, CancelReachesTheDelegate) {
    auto picker = presentedPicker(false);
    picker->cancelForTesting();
    EXPECT_TRUE(chooser->cancelled);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, APersonPicksFromTheAlbumOrCancels) {
    const auto saved = sys::Image::blank({30, 30}, 1, sys::Color::black());
    sys::PhotoLibrary::shared().saveImage(saved, sys::unbound([](std::optional<sys::Error>) {}));
    // Saving completes on the run loop. Running it until idle puts the picture in the album before
    // the picker lays out its grid.
    loop().runUntilIdle();
    auto picker = presentedPicker(false);
    auto buttons = buttonsOf(*picker);
    // 1 + 6 + 1 = 8. This asserts instead of expecting, because the lines below index into the
    // list.
    ASSERT_EQ(buttons.size(), 8u) << "取消, the six photos the album came with and the saved one";
    EXPECT_EQ(buttons[0]->title(), "取消");
    EXPECT_EQ(buttons.back()->backgroundImage(), saved);
    // Sends the touch through the button itself, which also covers the link from the grid to the
    // delegate that pickImageForTesting() would skip.
    buttons.back()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(chooser->picked);
    EXPECT_EQ(chooser->picked->originalImage, saved);
    clock().advance(sys::ViewController::kTransitionDuration);

    // A new picker on the same screen. The delegate's cancelled flag is still false here, since
    // the first picker ended with a pick.
    picker = presentedPicker(false);
    buttonsOf(*picker)[0]->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_TRUE(chooser->cancelled);
}

// Saving adds to the album and keeps what it held; a grid too long for the screen shows its
// newest rows (24 pictures on the 320 x 568 screen).
TEST_F(ImagePickerTest, SavingAddsToTheAlbumAndKeepsItsPhotos) {
    struct Case {
        std::size_t saved;
        // Counts pictures only; the 取消 button is added where the total is checked.
        std::size_t shown;
        const char* first;  // the first picture shown, or the empty text for a saved one
    };
    // Samples and saved pictures add up: 18 + 6 = 24 just fills the screen. With 20 + 6 = 26 at
    // four to a row there are seven rows, the last holding two. Dropping the oldest row leaves 22,
    // starting at the fifth sample.
    for (const Case c : {Case{0, 6, "album_sample_1"}, Case{1, 7, "album_sample_1"},
                         Case{18, 24, "album_sample_1"}, Case{20, 22, "album_sample_5"}}) {
        auto& library = sys::PhotoLibrary::shared();
        // Clears what the previous case saved, as the library is shared and the counts would
        // otherwise add up.
        library.resetForTesting();
        for (std::size_t i = 0; i < c.saved; ++i) {
            library.saveImage(sys::Image::blank({30, 30}, 1, sys::Color::black()), {});
        }
        loop().runUntilIdle();
        auto picker = presentedPicker(false);
        const auto buttons = buttonsOf(*picker);
        ASSERT_EQ(buttons.size(), c.shown + 1) << c.saved;
        // Index 1 is the first picture, since index 0 is 取消.
        EXPECT_EQ(buttons[1]->backgroundImage()->name(), c.first) << c.saved;
        // The newest picture comes last. With nothing saved that is the sixth sample, and
        // comparing pointers works because a named image is cached and comes back as the same
        // object.
        const auto last =
            c.saved ? library.savedImages().back() : sys::Image::named("album_sample_6");
        EXPECT_EQ(buttons.back()->backgroundImage(), last) << c.saved;
        // Frees the screen for the next case, which presents its own picker.
        picker->cancelForTesting();
        clock().advance(sys::ViewController::kTransitionDuration);
    }
}

TEST_F(ImagePickerTest, AnEmptyAlbumOffersSamplesAndTheCameraAShutter) {
    auto album = presentedPicker(false);
    // More than two means 取消 and at least two pictures, without fixing how many samples there are.
    EXPECT_GT(buttonsOf(*album).size(), 2u);
    album->cancelForTesting();
    clock().advance(sys::ViewController::kTransitionDuration);

    auto camera = presentedPicker(false, sys::ImagePickerSourceType::Camera);
    const auto buttons = buttonsOf(*camera);
    ASSERT_EQ(buttons.size(), 2u) << "取消 and the shutter";
    // Index 1 is the shutter. The touch must deliver a picture in the same call, as no time passes
    // before the check.
    buttons[1]->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(chooser->picked);
    EXPECT_TRUE(chooser->picked->originalImage);
}

// The empty album's samples and the camera's shot are photos (people, clothes), not plain
// squares: each has many colours.
TEST_F(ImagePickerTest, TheSamplesAndTheCameraShotArePhotos) {
    // Counts distinct colours in a sample of every 97th pixel, at 4 bytes each. Red, green and
    // blue are packed into one number and alpha is left out, so transparency alone does not count
    // as a colour. The bound i + 3 keeps the last read inside the buffer.
    const auto colours = [](const sys::ImagePtr& image) {
        std::set<std::uint32_t> seen;
        const auto& rgba = image->pixels().rgba;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 97) {
            seen.insert(static_cast<std::uint32_t>(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]));
        }
        return seen.size();
    };
    auto album = presentedPicker(false);
    const auto buttons = buttonsOf(*album);
    ASSERT_GT(buttons.size(), 2u);
    // Starts at 1 to pass over 取消, which is not a picture.
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        ASSERT_TRUE(buttons[i]->backgroundImage()) << i;
        EXPECT_GT(colours(buttons[i]->backgroundImage()), 40u) << "sample " << i;
    }
    album->cancelForTesting();
    clock().advance(sys::ViewController::kTransitionDuration);

    auto camera = presentedPicker(false, sys::ImagePickerSourceType::Camera);
    buttonsOf(*camera)[1]->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(chooser->picked);
    EXPECT_GT(colours(chooser->picked->originalImage), 40u);
}

TEST_F(ImagePickerTest, SourcesAreAvailableUnlessATestSaysOtherwise) {
    EXPECT_TRUE(sys::ImagePicker::isSourceTypeAvailable(sys::ImagePickerSourceType::Camera));
    sys::ImagePicker::setSourceTypeAvailableForTesting(sys::ImagePickerSourceType::Camera, false);
    EXPECT_FALSE(sys::ImagePicker::isSourceTypeAvailable(sys::ImagePickerSourceType::Camera));
    // Switching the camera off must leave the other sources as they were.
    EXPECT_TRUE(sys::ImagePicker::isSourceTypeAvailable(sys::ImagePickerSourceType::PhotoLibrary));
}

TEST_F(ImagePickerTest, SavingToTheAlbumFollowsTheAuthorisation) {
    using Status = sys::PhotoAuthorizationStatus;
    struct Case {
        Status status;
        bool saved;
    };
    // An undecided status lets the save through just as an authorised one does; only the two
    // refusals stop it.
    for (const Case c : {Case{Status::NotDetermined, true}, Case{Status::Authorized, true},
                         Case{Status::Denied, false}, Case{Status::Restricted, false}}) {
        auto& library = sys::PhotoLibrary::shared();
        library.resetForTesting();
        library.setAuthorizationStatusForTesting(c.status);
        // The outer optional tells whether the completion ran, the inner one whether it brought an
        // error. An outer value holding an empty inner one is therefore a success.
        std::optional<std::optional<sys::Error>> answer;
        library.saveImage(sys::Image::blank({10, 10}),
                          sys::unbound([&](std::optional<sys::Error> e) { answer = e; }));
        // The answer must not arrive inside the call, even when the save is refused; it waits for
        // the loop.
        EXPECT_FALSE(answer);
        loop().runUntilIdle();
        ASSERT_TRUE(answer);
        EXPECT_EQ(!answer->has_value(), c.saved);
        EXPECT_EQ(library.savedImages().size(), c.saved ? 1u : 0u);
    }
}

}  // namespace
