#include "chat/GoddessInfoDisplayView.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "summon/SummonTest.h"

namespace {

class GoddessInfoDisplayViewTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        chatView = sys::View::make<sys::View>(sys::Rect{0, 64, 320, 504});
        window()->addSubview(chatView);
        card = sys::View::make<GoddessInfoDisplayView>(sys::Rect{0, -55, 320, 55});
        chatView->addSubview(card);
    }
    static UserInfo goddess(std::int64_t buyers, sys::Value tags, bool vip) {
        UserInfo user;
        user.setNickName(std::string("苏小暖"));
        user.setBuyer_num(buyers);
        user.setTags(std::move(tags));
        user.setIsVIP(vip);
        return user;
    }
    // Runs the clock forward to `seconds` after the start, in small steps.
    void runTo(double seconds) {
        while (elapsed + 0.05 <= seconds + 1e-9) {
            clock().advance(0.05);
            elapsed += 0.05;
            loop().runUntilIdle();
        }
    }
    bool onWindow() const { return card->superview() == window(); }

    std::shared_ptr<sys::View> chatView;
    std::shared_ptr<GoddessInfoDisplayView> card;
    double elapsed = 0;
};

TEST_F(GoddessInfoDisplayViewTest, TheCardShowsHerCountVipMarkAndTags) {
    card->setData(goddess(12, sys::Value::array({"日系", "甜美"}), true));
    const auto text = card->tuijianLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "帮12男生推荐过衣服  ");
    EXPECT_EQ(text->fontAt(0)->pointSize, 9);
    EXPECT_EQ(text->colorAt(1), sys::Color::rgb255(255, 100, 165));
    EXPECT_EQ(text->colorAt(2), sys::Color::rgb255(255, 100, 165));
    EXPECT_NE(text->colorAt(3), sys::Color::rgb255(255, 100, 165));
    EXPECT_FALSE(card->vipIV()->isHidden());
    EXPECT_EQ(card->starView()->subviews().size(), 1u);
    EXPECT_EQ(card->bgView()->layer().shadowOpacity, 0.5);

    card->setData(goddess(0, sys::Value("日系"), false));
    EXPECT_FALSE(card->tuijianLabel()->attributedText());
    EXPECT_TRUE(card->vipIV()->isHidden());
    EXPECT_TRUE(card->starView()->subviews().empty()) << "earlier tags go";
}

TEST_F(GoddessInfoDisplayViewTest, ItSpringsDownAtTwoSecondsStaysThreeAndShrinksAway) {
    card->showAnimation();
    runTo(1.9);
    EXPECT_EQ(card->frame().origin.y, -55) << "waits two seconds";
    runTo(2.6);
    ASSERT_TRUE(onWindow()) << "moved onto the key window after the slide";
    EXPECT_EQ(card->frame().origin.y, 64) << "the same place on the screen";
    runTo(5.4);
    EXPECT_TRUE(onWindow());
    EXPECT_EQ(card->frame().origin.y, 64) << "stays three seconds";
    runTo(6.3);
    EXPECT_FALSE(card->superview());
    EXPECT_EQ(card->frame(), GoddessInfoDisplayView::parkedFrame());
}

TEST_F(GoddessInfoDisplayViewTest, StoppingBeforeTheSlideEndsTheCardForGood) {
    for (const double stopAt : {1.0, 2.2}) {
        card = sys::View::make<GoddessInfoDisplayView>(sys::Rect{0, -55, 320, 55});
        chatView->addSubview(card);
        elapsed = 0;
        card->showAnimation();
        runTo(stopAt);
        card->stopAniamtion();
        EXPECT_TRUE(card->isStop());
        EXPECT_FALSE(card->superview());
        runTo(7);
        EXPECT_FALSE(card->superview()) << "never reaches the window";
    }
}

TEST_F(GoddessInfoDisplayViewTest, StoppingOnTheWindowRemovesItAtOnce) {
    card->showAnimation();
    runTo(3);
    ASSERT_TRUE(onWindow());
    card->stopAniamtion();
    EXPECT_FALSE(card->superview());
    runTo(7);
    EXPECT_FALSE(card->superview());
}

}  // namespace
