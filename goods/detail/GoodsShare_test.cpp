/*
 * Drives the save branch of shareGoods against the shared photo library and reads the outcome from
 * the toast text in the window. Answers come through the loop, so each test runs it until idle
 * before checking.
 */
#include "goods/detail/GoodsShare.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PhotoLibrary.h"
#include "rewards/ShareView.h"
#include "shell/AppWindowTest.h"

namespace {

class GoodsShareTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        // The library is one object for the whole process; without the reset, the counts of saved
        // images would include those of earlier tests.
        sys::PhotoLibrary::shared().resetForTesting();
    }
    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }
};

TEST_F(GoodsShareTest, SavingAPictureThatHasNotLoadedFailsWithoutAskingTheAlbum) {
    // An empty goods is enough here, since the save branch never reads it.
    GoodsShare::shareGoods(ShareView::kSavePictureTag, GoodsItem{}, nullptr, {});
    loop().runUntilIdle();
    EXPECT_TRUE(shows("保存图片失败"));
    EXPECT_TRUE(sys::PhotoLibrary::shared().savedImages().empty());

    GoodsShare::shareGoods(ShareView::kSavePictureTag, GoodsItem{},
                           sys::Image::named("placeHolder_image_01"), {});
    loop().runUntilIdle();
    EXPECT_TRUE(shows("保存图片成功"));
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
}

// The album keeps the picture, but its answer is the session's: after a logout nobody hears it.
TEST_F(GoodsShareTest, ASavedPicturesAnswerIsHeardOnlyWhileItsSessionStands) {
    signIn("1001", "林默", 1);
    GoodsShare::shareGoods(ShareView::kSavePictureTag, GoodsItem{},
                           sys::Image::named("placeHolder_image_01"), {});
    // The logout comes before the loop runs, so the save has been requested but its answer is
    // still to be delivered.
    UserCenter::sharedInstance().logout();
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    EXPECT_FALSE(shows("保存图片成功"));
}

}  // namespace
