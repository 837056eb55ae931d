/*
 * Checks the cell as a grid would get it, made by class name from the registry. One test shows
 * three goods in the same cell to prove that nothing leaks from one to the next. The others check
 * that taps and long presses reach the delegate without the cell changing the goods, and that the
 * cart's contents set the mark.
 */
#include "goods/detail/GoodsSelectCell.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/Json.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "testing/SandboxTest.h"

namespace {

// Records the gids it is told about and deliberately leaves isSel alone, so any change of the flag
// would have to come from the cell.
struct PickingScreen : GoodsSelectCellDelegate {
    bool takesLongPress = false;
    std::vector<std::string> selected;
    std::vector<std::string> pressed;
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override {
        selected.push_back(goods->gid());
    }
    bool implementsLongPressed() const override { return takesLongPress; }
    void goodsCellLongPressed(const std::shared_ptr<GoodsItem>& goods) override {
        pressed.push_back(goods->gid());
    }
};

// Parses goods from JSON text the way service data is wrapped. The text has to be valid JSON,
// since the decoded result is dereferenced directly.
std::shared_ptr<GoodsItem> record(const std::string& json) {
    auto item = std::make_shared<GoodsItem>();
    item->parseData(TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json)));
    return item;
}

// Repeated here because the cell's own colours sit in an unnamed namespace; a change there has to
// be made here too.
const sys::Color kPickedGreen = sys::Color::rgb255(35, 177, 19);
const sys::Color kUnpickedGrey = sys::Color::rgb255(197, 197, 197);

class GoodsSelectCellTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        cell = sys::ClassRegistry::create<GoodsSelectCell>("GoodsSelectCell");
        ASSERT_TRUE(cell && cell->selectButton()) << "made from its interface file";
        cell->setDelegate(screen);
    }
    std::shared_ptr<GoodsSelectCell> cell;
    // The cell holds its delegate weakly, so the fixture must keep the screen alive for the length
    // of the test.
    std::shared_ptr<PickingScreen> screen = std::make_shared<PickingScreen>();
};

TEST_F(GoodsSelectCellTest, AReusedCellNeverKeepsTheSoldOutLookOrSelection) {
    EXPECT_EQ(GoodsSelectCell::cellSize(), (sys::Size{145, 304}));
    const auto offShelf = record(R"({"gid":"a","title":"风衣","price":"459","point":"45",
        "status":"1","is_square":"1"})");
    offShelf->setIsSel(true);
    cell->setModelItem(offShelf);
    EXPECT_EQ(cell->title()->text(), "风衣");
    EXPECT_EQ(cell->priceLabel()->text(), "￥459");
    EXPECT_EQ(cell->choulaoLabel()->text(), "积分：45");
    EXPECT_FALSE(cell->soldOutIV()->isHidden());
    EXPECT_EQ(cell->priceLabel()->textColor(), kUnpickedGrey);
    EXPECT_EQ(cell->selectButton()->backgroundColor(), kPickedGreen);
    EXPECT_EQ(cell->photoView()->contentMode(), sys::ContentMode::ScaleAspectFit);

    // This record has no status, no is_square and no title, so the sold-out mark, the grey price
    // and the fitted picture must all be undone by the reload.
    cell->setModelItem(record(R"({"gid":"b","price":"79","point":""})"));
    EXPECT_TRUE(cell->soldOutIV()->isHidden());
    EXPECT_EQ(cell->priceLabel()->textColor(), sys::Color::rgba(1, 0, 0));
    EXPECT_EQ(cell->selectButton()->backgroundColor(), kUnpickedGrey);
    EXPECT_EQ(cell->choulaoLabel()->text(), "积分：") << "an empty text is still a text";
    EXPECT_EQ(cell->photoView()->contentMode(), sys::ContentMode::ScaleAspectFill);

    // The copy is expected to drop the points and the sold-out state but keep the price. Points
    // that are not set give an empty label, unlike the set but empty text above.
    cell->setModelItem(offShelf->copy());
    EXPECT_EQ(cell->choulaoLabel()->text(), "") << "a cart copy carries no points";
    EXPECT_EQ(cell->priceLabel()->text(), "￥459");
    EXPECT_TRUE(cell->soldOutIV()->isHidden());
}

TEST_F(GoodsSelectCellTest, TapsAndLongPressesGoToTheScreenWhichDecides) {
    const auto item = record(R"({"gid":"a"})");
    item->setIsSel(true);
    cell->setModelItem(item);
    cell->selectButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->selected, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(item->isSel()) << "the cell flips nothing itself";

    // The long-press recogniser added in awakeFromNib is the cell's first.
    const auto press = std::dynamic_pointer_cast<sys::LongPressGestureRecognizer>(
        cell->gestureRecognizers().at(0));
    ASSERT_TRUE(press);
    press->setState(sys::GestureRecognizerState::Ended);
    EXPECT_TRUE(screen->pressed.empty()) << "a screen without the operation";
    screen->takesLongPress = true;
    // A whole press runs through three states, yet just one gid may be recorded, because only
    // Ended counts.
    for (const auto state :
         {sys::GestureRecognizerState::Began, sys::GestureRecognizerState::Changed,
          sys::GestureRecognizerState::Ended}) {
        press->setState(state);
    }
    EXPECT_EQ(screen->pressed, (std::vector<std::string>{"a"}));
}

// The cart gets a second GoodsItem with the same gid, not the object on show, so the match cannot
// rest on pointer identity. The empty cart comes first and must clear a flag that was set by hand.
TEST_F(GoodsSelectCellTest, TheCartDecidesTheMarkByGid) {
    GoodsShoppingCart cart;
    const auto shown = record(R"({"gid":"a"})");
    shown->setIsSel(true);
    cell->setModelItem(shown);
    cell->refreshSelectedStatusWithGoodsSHoppingcart(cart);
    EXPECT_FALSE(shown->isSel());
    EXPECT_EQ(cell->selectButton()->backgroundColor(), kUnpickedGrey);
    cart.saveGoods(record(R"({"gid":"a"})"));
    cell->refreshSelectedStatusWithGoodsSHoppingcart(cart);
    EXPECT_TRUE(shown->isSel());
    EXPECT_EQ(cell->selectButton()->backgroundColor(), kPickedGreen);
}

}  // namespace
