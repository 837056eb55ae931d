/*
 * Checks the cells of the goods filter panel: the brand tile's switch between name and logo, the
 * order in which a touch flips a mark and reports it, and the layout of the switch row. Logos are
 * served by a fake service as real PNG bytes, so the image loading runs through to decoding. The
 * touch test shares one listener between a style chip and a brand tile, because both must behave
 * alike. Cells are driven directly, without a collection view.
 */
#include "goods/catalogue/GoodsFilterCell.h"

#include <gtest/gtest.h>

#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/GoodsFilterSelectorCell.h"
#include "goods/catalogue/GoodsStyleCell.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Switch.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

// Records the mark as it stands at the moment of the call, which proves the flip came before the
// notification; reading the item afterwards could not tell the order.
struct MarkListener : GoodsFilterCellDelegate {
    std::vector<bool> marksWhenTold;
    void GoodesFilterCellSelected(const std::shared_ptr<SelModelItem>& item) override {
        marksWhenTold.push_back(item->isSel());
    }
};

std::shared_ptr<BrandModelItem> brandWithLogo(const std::string& logo) {
    auto brand = std::make_shared<BrandModelItem>();
    brand->setId("b1");
    brand->setName("素简");
    brand->setLogo(logo);
    return brand;
}

class GoodsFilterCellTest : public testing::SandboxTest {
protected:
    std::shared_ptr<GoodsFilterCell> brandCell() {
        // The nib can be loaded by name only once its builder is registered; registering again for
        // each test is harmless.
        GoodsFilterCell::registerNib();
        const auto views = sys::Nib::loadNibNamed(GoodsFilterCell::kNibName);
        return std::dynamic_pointer_cast<GoodsFilterCell>(views.at(0));
    }
    void serveLogo(const std::string& path) {
        // A generated 40 by 20 red image gives the loader valid bytes to decode without a picture
        // file on disk.
        const sys::Data bytes =
            sys::Image::blank({40, 20}, 1, sys::Color::rgb255(255, 0, 0))->pngData();
        service.reply("GET", path, std::string(bytes.begin(), bytes.end()), 200, "image/png");
    }
    testing::FakeService service;
};

TEST_F(GoodsFilterCellTest, ALoadedLogoReplacesTheNameAndAReusedTileStartsClean) {
    serveLogo("/logo.png");
    service.reply("GET", "/missing.png", "", 404);
    const auto cell = brandCell();
    // The same cell takes three brands in turn, as a reused tile would: one with a logo, one
    // without, and one whose logo is missing.
    cell->setModelItem(brandWithLogo(service.baseUrl() + "/logo.png"));
    EXPECT_FALSE(cell->nameLabel()->isHidden()) << "the name shows until the logo is there";
    // The load is asynchronous, so the loop runs until the name disappears instead of checking
    // straight away.
    ASSERT_TRUE(loop().runUntil([&] { return cell->nameLabel()->isHidden(); }));
    EXPECT_TRUE(cell->photoIV()->image());

    cell->setModelItem(brandWithLogo(""));
    EXPECT_FALSE(cell->nameLabel()->isHidden());
    EXPECT_FALSE(cell->photoIV()->image()) << "no stale logo";

    cell->setModelItem(brandWithLogo(service.baseUrl() + "/missing.png"));
    // Waiting for the recorded request proves that the load was really tried; without it the name
    // would be visible simply because nothing had happened yet.
    ASSERT_TRUE(
        loop().runUntil([&] { return service.requests("GET", "/missing.png").size() == 1; }));
    loop().runUntilIdle();
    EXPECT_FALSE(cell->nameLabel()->isHidden()) << "a logo that fails keeps the name";
}

TEST_F(GoodsFilterCellTest, ATouchFlipsTheMarkBeforeThePanelIsTold) {
    const auto listener = std::make_shared<MarkListener>();
    const auto chip = sys::View::make<GoodsStyleCell>(sys::Rect{0, 0, 70, 25});
    // Half the chip's height of 25 gives fully rounded ends.
    EXPECT_EQ(chip->label()->layer().cornerRadius, 12.5);
    auto style = std::make_shared<StyleModelItem>();
    style->setName("简约");
    // The chip starts chosen, so the touch must report false and turn the label from green to
    // light grey.
    style->setIsSel(true);
    chip->setModelItem(style);
    chip->setDelegate(listener);
    EXPECT_EQ(chip->label()->backgroundColor(), sys::Color::rgb255(38, 186, 18));
    chip->touchesEnded({});
    EXPECT_EQ(listener->marksWhenTold, (std::vector<bool>{false}));
    EXPECT_EQ(chip->label()->backgroundColor(), sys::Color::rgb255(247, 247, 247));

    const auto tile = brandCell();
    tile->setModelItem(brandWithLogo(""));
    tile->setDelegate(listener);
    tile->touchesEnded({});
    // The tile's brand starts unmarked, so its touch appends true after the chip's false.
    EXPECT_EQ(listener->marksWhenTold, (std::vector<bool>{false, true}));
    EXPECT_EQ(tile->selLabel()->layer().borderWidth, 1);
}

TEST_F(GoodsFilterCellTest, AlongTitleLeavesTheDetailOnlyTheRoomBeforeTheSwitch) {
    const auto row = sys::View::make<GoodsFilterSelectorCell>(sys::Rect{0, 0, 250, 44});
    row->setTitle("按身高体重筛选： ");
    row->setDetailContent("180cm 72kg");
    const sys::Rect title = row->titleLabel()->frame();
    const sys::Rect detail = row->detailLabel()->frame();
    // The row is 44 high, so its middle is at 22.
    EXPECT_EQ(title.y() + title.height() / 2, 22) << "centred";
    // The detail starts 10 after the title and ends where the switch begins; the switch itself
    // ends 10 before the row's right edge, at 250 - 10 = 240.
    EXPECT_EQ(detail.x(), 10 + title.maxX());
    EXPECT_EQ(detail.maxX(), row->switchButton()->frame().x());
    EXPECT_EQ(row->switchButton()->frame().maxX(), 240);

    row->setTitle("按身高体重筛选： 这是一段很长很长的说明");
    EXPECT_EQ(row->detailLabel()->frame().width(), 0) << "no room left, never a negative width";
}

}  // namespace
