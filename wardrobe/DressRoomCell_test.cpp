/*
 * Checks how a fitting-room item is read from a dictionary, how the cell shows it and which taps
 * reach the delegate. Items are built through the model's own dictionary reader and handed to the
 * cell with setModelItem, after which the subviews are inspected. The last test gives one extended
 * cell two items in turn, to see that the second shape replaces the first.
 */
#include "wardrobe/DressRoomCell.h"

#include <gtest/gtest.h>

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "wardrobe/DressRoomExtendCell.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/WardrobeTest.h"

namespace {

std::shared_ptr<DressRoomModelItem> entry(sys::Dictionary fields) {
    return BaseModel::modelWithDictionary<DressRoomModelItem>(fields);
}

struct Taps : DressRoomCellDelegate {
    int photo = 0;
    int deletes = 0;
    void dressRoomCellEditPhoto(DressRoomCell&) override { ++photo; }
    void dressRoomCellDelete(DressRoomCell&) override { ++deletes; }
};

class DressRoomCellTest : public WardrobeTest {};

TEST(DressRoomModelItemTest, OnlyTheText1IsUnread) {
    struct Case {
        sys::Value status;
        std::int64_t expected;
    };
    // The match is on the exact text: "01" and the integer 1 both give 0.
    for (const Case& c : {Case{"1", 1}, Case{"0", 0}, Case{"2", 0}, Case{"01", 0}, Case{"", 0},
                          Case{sys::Value(std::int64_t{1}), 0}, Case{sys::Value(), 0}}) {
        sys::Dictionary fields{{"id", "7"}, {"unknown", "x"}};
        // A none value leaves the key out altogether, so the last case covers a missing status.
        if (!c.status.isNone()) fields.set("status", c.status);
        const auto item = entry(fields);
        EXPECT_EQ(item->status(), c.expected);
        EXPECT_EQ(item->id(), "7");
        EXPECT_TRUE(item->photo().empty());
        EXPECT_EQ(item->type(), 0);
        EXPECT_FALSE(item->canEdit());
    }
}

TEST_F(DressRoomCellTest, APictureOrTheRightPlaceholderTheCountAndTheUnreadMark) {
    const auto cell = sys::View::make<DressRoomCell>(sys::Rect{0, 0, 145, 185});
    // No photo is given, so the cell takes its local-picture branch, where canEdit decides between
    // the add picture and the plain placeholder.
    auto own = entry({{"title", "约会"}, {"count", "12"}, {"status", "1"}});
    own->setCanEdit(true);
    cell->setModelItem(own);
    EXPECT_EQ(cell->photoIV()->image(), sys::Image::named(DressRoomCell::kAddPictureImage));
    EXPECT_EQ(cell->titleLabel()->text(), "约会");
    const auto count = cell->countLabel()->attributedText();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->string(), "12件");
    // In "12件" index 1 is the digit 2 and index 2 is the unit, so these two checks stand on either
    // side of the font change.
    EXPECT_EQ(count->fontAt(1), sys::Font::boldSystem(14));
    EXPECT_EQ(count->fontAt(2), sys::Font::boldSystem(10));
    EXPECT_FALSE(cell->unreadIV()->isHidden());

    own->setStatus(0);
    own->setCanEdit(false);
    // The same object is passed again after its fields changed, and the cell must still reload it.
    cell->setModelItem(own);
    EXPECT_TRUE(cell->unreadIV()->isHidden());
    EXPECT_EQ(cell->photoIV()->image(), sys::Image::named(DressRoomCell::kPlaceholderImage));
}

TEST_F(DressRoomCellTest, OnlyAFinishedTapReachesTheDelegate) {
    const auto cell = sys::View::make<DressRoomCell>(sys::Rect{0, 0, 145, 185});
    auto& recognizer = *cell->photoIV()->gestureRecognizers().front();
    recognizer.setState(sys::GestureRecognizerState::Ended);  // no delegate: nothing happens
    const auto taps = std::make_shared<Taps>();
    cell->setDelegate(taps);
    recognizer.setState(sys::GestureRecognizerState::Cancelled);
    EXPECT_EQ(taps->photo, 0);
    // Called directly with the recogniser still cancelled, which tests the cell's own check of the
    // state.
    cell->onClickEditPhoto(recognizer);
    EXPECT_EQ(taps->photo, 0);
    recognizer.setState(sys::GestureRecognizerState::Ended);
    EXPECT_EQ(taps->photo, 1);
    cell->setDelButtonHidden(false);
    cell->delButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(taps->deletes, 1);
}

TEST_F(DressRoomCellTest, AReusedPoolCellTakesTheShapeOfItsType) {
    const auto cell = sys::View::make<DressRoomExtendCell>(sys::Rect{0, 0, 145, 185});
    auto shop = entry({{"title", "我的小店"}, {"count", "5"}});
    shop->setType(DressRoomItemTypeShop);
    cell->setModelItem(shop);
    EXPECT_EQ(cell->photoIV()->frame().size, (sys::Size{64, 64}));
    // Half of the side of 64, so the shop's picture is a circle; the nine-posts item must set the
    // radius back to 0.
    EXPECT_EQ(cell->photoIV()->layer().cornerRadius, 32);
    EXPECT_EQ(cell->countLabel()->text(), "5");
    auto posts = entry({{"title", "九宫格"}});
    posts->setType(DressRoomItemTypeNinePosts);
    cell->setModelItem(posts);
    const sys::Rect picture = cell->photoIV()->frame();
    EXPECT_EQ(picture.size, (sys::Size{80, 80}));
    EXPECT_EQ(cell->photoIV()->layer().cornerRadius, 0);
    EXPECT_DOUBLE_EQ(picture.midX(), cell->photoIV()->superview()->bounds().midX());
}

}  // namespace
