/*
 * Opens the photo panel on scripted service replies and checks its album, the requests it sends
 * and the answer it closes with. A test signs in as the man (1) or the goddess (0), opens the
 * panel and calls settle() before reading the album, because the list arrives by a request. The
 * fixture scripts the replies before the panel opens, and a test that needs another upload reply
 * replaces it before uploading. Taken uploads are numbered by a file-wide counter, so the pids in
 * the album show which photo came when.
 */
#include "wardrobe/PrivatePhotoView.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "ui/WSImagePicker.h"
#include "wardrobe/PrivatePhotoCell.h"
#include "wardrobe/PrivatePhotoModel.h"
#include "wardrobe/WardrobeNotifications.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// The second entry is odd on purpose: its pid is a number and it has no format_time. It reads as
// an empty pid with a hidden date, so for the man the album becomes "", "p1", "", where the first
// "" is the add entry and the last one is this photo.
constexpr const char* kList =
    R"({"errCode":200,"data":{"list":[{"pid":"p1","photo":"http://127.0.0.1:1/p1.jpg",)"
    R"("format_time":"05-01"},{"pid":7,"photo":"x"}]}})";

// Lives outside the fixture because the reply lambda captures nothing. SetUp must reset it, or the
// first upload of a later test would not be "n1".
int uploads = 0;

class PrivatePhotoViewTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        uploads = 0;
        service.reply("GET", PrivatePhotoView::kListPath, kList);
        service.reply("GET", PrivatePhotoView::kDeletePath, R"({"errCode":200,"data":{}})");
        takeUploads();
    }
    // Each upload is taken as the photo "n<count of uploads>".
    void takeUploads() {
        // The body is built when a request comes in, not when the reply is set, so two uploads get
        // "n1" and "n2". An upload refused through a fixed reply does not run this and takes no
        // number.
        service.reply("POST", PrivatePhotoView::kAddPath, [](const testing::RecordedRequest&) {
            ++uploads;
            return testing::FakeReply{
                R"({"errCode":200,"data":{"pid":"n)" + std::to_string(uploads) +
                R"(","photo":"http://127.0.0.1:1/n.jpg","format_time":"今天"}})"};
        });
    }
    static sys::ImagePtr picture() { return sys::Image::blank({40, 30}, 1, sys::Color::black()); }
    // The entry's cell, scrolled into view (the album shows one row at a time).
    std::shared_ptr<PrivatePhotoCell> cellAt(PrivatePhotoView& panel, std::int64_t item) {
        const auto grid = panel.collectionView();
        grid->layoutIfNeeded();
        // The layout before this gives the rows their places to scroll to; the one after it makes
        // the cells of the row now in view. The lookup below finds a cell just for an entry on
        // screen.
        grid->scrollToItemAtIndexPath(sys::IndexPath::forItem(item, 0),
                                      sys::CollectionViewScrollPosition::Top, false);
        grid->layoutIfNeeded();
        // The cast gives null when there is no such cell, and the tests dereference the result, so
        // item must be an index within the album.
        return std::dynamic_pointer_cast<PrivatePhotoCell>(
            grid->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
    static std::vector<std::string> pids(const PrivatePhotoView& panel) {
        std::vector<std::string> out;
        for (const auto& entry : panel.albumArray()) out.push_back(entry->pid());
        return out;
    }
};

TEST_F(PrivatePhotoViewTest, UploadsCountWhatStaysAndAMansPhotosAlwaysCarryDeleteButtons) {
    signIn(1);
    const auto panel = open<PrivatePhotoView>();
    settle();
    EXPECT_EQ(sent("GET", PrivatePhotoView::kListPath, "uid"), kManID);
    EXPECT_EQ(pids(*panel), (std::vector<std::string>{"", "p1", ""}))
        << "the add entry first; a non-text pid reads as none";
    EXPECT_FALSE(cellAt(*panel, 1)->editButton()->isHidden()) << "outside the edit state too";
    EXPECT_TRUE(cellAt(*panel, 0)->editButton()->isHidden()) << "the add entry has none";
    EXPECT_TRUE(cellAt(*panel, 2)->dateLabel()->isHidden());

    panel->uploadImage(picture());
    settle();
    panel->uploadImage(picture());
    settle();
    const auto upload = service.requests("POST", PrivatePhotoView::kAddPath).at(0);
    std::map<std::string, testing::RecordedPart> parts;
    // Keyed by name, so the order of the parts does not matter. A part that was not sent reads as
    // an empty one and fails its comparison.
    for (const auto& part : upload.parts) parts[part.name] = part;
    EXPECT_EQ(parts["token"].bytes, kToken) << "the upload carries his session";
    EXPECT_EQ(parts["uid"].bytes, kManID);
    EXPECT_EQ(parts["goddess_uid"].bytes, kGoddessID);
    EXPECT_EQ(parts["photo"].fileName, "photo");
    EXPECT_EQ(parts["photo"].contentType, "image/jpeg");
    // A JPEG stream starts with the bytes FF D8, which shows that the picture was encoded and not
    // just labelled as one.
    EXPECT_EQ(parts["photo"].bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(pids(*panel), (std::vector<std::string>{"", "n2", "n1", "p1", ""}));
    EXPECT_TRUE(cellAt(*panel, 1)->photoIV()->image()) << "the picked picture, not a download";

    panel->edit();
    EXPECT_TRUE(panel->isEdit());
    const auto cell = cellAt(*panel, 1);
    EXPECT_FALSE(cell->editButton()->isHidden());
    cell->editButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // The second tap must come before settle(): the first deletion is then still on its way and
    // the entry still in the album, which is the case where a second request could go out.
    cell->editButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(service.requests("GET", PrivatePhotoView::kDeletePath).size(), 1u) << "once";
    EXPECT_EQ(sent("GET", PrivatePhotoView::kDeletePath, "pid"), "n2");
    // With n2 gone the album is "", "n1", "p1", "", so item 2 is now p1.
    cellAt(*panel, 2)->edit();  // p1, listed before this opening
    settle();
    EXPECT_EQ(pids(*panel), (std::vector<std::string>{"", "n1", ""}));
    EXPECT_EQ(panel->addArray().size(), 1u);

    // Two photos were added and one of them deleted, so the count is 2 - 1 = 1. Deleting p1 takes
    // nothing off, as it was not added during this opening. The count travels as text.
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].cancelled);
    EXPECT_EQ(answers[0].result, sys::Value::dictionary({{"count", "1"}}));
}

TEST_F(PrivatePhotoViewTest, TheAlbumFillsRowsThatScrollDown) {
    signIn(1);
    const auto panel = open<PrivatePhotoView>();
    settle();
    const auto grid = panel->collectionView();
    grid->layoutIfNeeded();
    ASSERT_EQ(pids(*panel).size(), 3u);
    EXPECT_EQ(cellAt(*panel, 0)->frame(), (sys::Rect{20, 0, 120, 210}));
    EXPECT_EQ(cellAt(*panel, 1)->frame().y(), 0) << "two entries side by side";
    // Three entries at two a row make two rows of 210 with 10 between them, 430 high. The content
    // is as wide as the grid, which leaves nothing to scroll sideways.
    EXPECT_EQ(grid->contentSize(), (sys::Size{grid->frame().width(), 210 + 10 + 210}))
        << "the third entry on a second row, below";
}

TEST_F(PrivatePhotoViewTest, TheAddEntryPicksFromTheLibraryAndUploadsAtOnce) {
    signIn(1);
    const auto panel = open<PrivatePhotoView>();
    settle();
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Denied);
    panel->didSelectItemAtIndexPath(*panel->collectionView(), sys::IndexPath::forItem(0, 0));
    loop().runUntilIdle();
    EXPECT_FALSE(navigator->presentedViewController()) << "refused: the settings alert instead";
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), WSImagePicker::kOpenSettingsMessage);

    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Authorized);
    // Tapped after access was granted, so a missing picker can be put down to the entry and not to
    // a refusal. Item 1 is p1.
    panel->didSelectItemAtIndexPath(*panel->collectionView(), sys::IndexPath::forItem(1, 0));
    EXPECT_FALSE(navigator->presentedViewController()) << "only the add entry adds";
    panel->didSelectItemAtIndexPath(*panel->collectionView(), sys::IndexPath::forItem(0, 0));
    const auto picker =
        std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickImageForTesting(picture());
    settle();
    EXPECT_EQ(service.requests("POST", PrivatePhotoView::kAddPath).size(), 1u);
    EXPECT_EQ(pids(*panel), (std::vector<std::string>{"", "n1", "p1", ""}));
    // The dismissal is checked after the clock has moved on, and the panel must then still be
    // fully opaque under it.
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_FALSE(navigator->presentedViewController());
    EXPECT_EQ(panel->alpha(), 1);
}

TEST_F(PrivatePhotoViewTest, ADeleteOfAnotherPanelsPhotoIsNotThisPanelsBusiness) {
    signIn(1);
    const auto first = open<PrivatePhotoView>();
    settle();
    const auto second = open<PrivatePhotoView>();
    settle();
    // Both panels loaded the same list, so both hold a "p1", but as separate objects. The
    // notification carries the second panel's object: one request and an untouched first album
    // show that the match is by object and not by pid.
    sys::NotificationCenter::defaultCenter().post(NOTI_DEL_PHOTO, second->albumArray()[1]);
    settle();
    EXPECT_EQ(service.requests("GET", PrivatePhotoView::kDeletePath).size(), 1u);
    EXPECT_EQ(pids(*first), (std::vector<std::string>{"", "p1", ""}));
    EXPECT_EQ(pids(*second), (std::vector<std::string>{"", ""}));
    // Nothing added in this opening: the button closes without an answer.
    second->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);
}

TEST_F(PrivatePhotoViewTest, AGoddessSeesTheAlbumOnly) {
    signIn(0);
    const auto panel = open<PrivatePhotoView>();
    settle();
    EXPECT_EQ(panel->title()->text(), PrivatePhotoView::kReadOnlyTitle);
    // There is no add entry for her, so p1 moves up to item 0. The tap on item 0 below, which
    // would open the library for the man, must therefore open nothing.
    EXPECT_EQ(pids(*panel), (std::vector<std::string>{"p1", ""}));
    // Called directly, so the hidden button below does not depend on her lacking a way to start
    // editing.
    panel->edit();
    EXPECT_TRUE(cellAt(*panel, 0)->editButton()->isHidden());
    panel->didSelectItemAtIndexPath(*panel->collectionView(), sys::IndexPath::forItem(0, 0));
    EXPECT_EQ(navigator->presentedViewController(), nullptr);
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);
}

// The upload is the panel's save: closed while one is on its way (a touch outside, or "确定"),
// the sheet slides out at once and the completion waits for the upload's answer. Taken, the
// chat hears the photos added during this opening; refused, a touch outside closed without an
// answer and "确定" answers with the photos taken before.
TEST_F(PrivatePhotoViewTest, AClosedPanelAnswersOnceItsUploadIsAnswered) {
    // One way of closing the panel during an upload: whether a photo was taken before it, whether
    // the button or a touch outside closes, and whether the pending upload is taken.
    struct Case {
        const char* name;
        bool earlierUpload;
        bool byConfirm;
        bool taken;
        sys::Value answer;  // none: closed without an answer
    };
    // The count is the earlier photo plus the pending one if taken: 1 + 1 = 2 in the fifth row, 1
    // + 0 = 1 in the last. A total of zero closes without an answer, by the button too.
    const Case cases[] = {
        {"touch outside, taken", false, false, true, sys::Value::dictionary({{"count", "1"}})},
        {"touch outside, refused", false, false, false, sys::Value()},
        {"确定, taken", false, true, true, sys::Value::dictionary({{"count", "1"}})},
        {"确定, refused", false, true, false, sys::Value()},
        {"确定 after a photo, taken", true, true, true, sys::Value::dictionary({{"count", "2"}})},
        {"确定 after a photo, refused", true, true, false,
         sys::Value::dictionary({{"count", "1"}})},
    };
    signIn(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        // Set again for each row, because a refused row leaves the error reply in place. The
        // upload counter runs on through the rows, which is why no pids are checked here.
        takeUploads();
        const auto panel = open<PrivatePhotoView>();
        settle();
        // Lets the opening slide end, so that the sheet's frame, from which the outside touch is
        // worked out, is the resting one.
        clock().advance(PrivatePhotoView::kSlideDuration);
        if (c.earlierUpload) {
            panel->uploadImage(picture());
            settle();
        }
        // Comes after the earlier upload has been answered, so the refusal meets just the pending
        // one.
        if (!c.taken) {
            service.reply("POST", PrivatePhotoView::kAddPath,
                          R"({"errCode":500,"errMsg":"上传失败"})");
        }
        service.hold("POST", PrivatePhotoView::kAddPath);
        panel->uploadImage(picture());
        // Waits until the service holds the request, so the closing below surely happens while the
        // upload is on its way.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("POST", PrivatePhotoView::kAddPath) == 1; }));
        if (c.byConfirm) {
            panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
        } else {
            const sys::Rect sheet = panel->animationView()->frame();
            // A point 40 above the sheet's top edge lies on the backdrop, outside the sheet.
            tapAt({sheet.midX(), sheet.minY() - 40});
        }
        EXPECT_TRUE(answers.empty()) << "the upload decides";
        clock().advance(PrivatePhotoView::kSlideDuration);
        EXPECT_FALSE(onWindow(panel));

        service.release("POST", PrivatePhotoView::kAddPath);
        settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].cancelled, c.answer.isNone());
        EXPECT_EQ(answers[0].result, c.answer);
        clock().advance(2);
        loop().runUntilIdle();
    }
}

TEST_F(PrivatePhotoViewTest, AReplyWithoutAPhotoAddsNothing) {
    signIn(1);
    // Reports success but carries an empty list where the photo's fields belong. The code alone
    // must not count as an added photo: the man gets the failure message and nothing is counted.
    service.reply("POST", PrivatePhotoView::kAddPath, R"({"errCode":200,"data":[]})");
    const auto panel = open<PrivatePhotoView>();
    settle();
    panel->uploadImage(picture());
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{PrivatePhotoView::kAddFailedMessage});
    EXPECT_TRUE(panel->addArray().empty());
}

}  // namespace
