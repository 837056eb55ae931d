/*
 * Drives the bullet view with a test clock and a fixed sequence of random numbers, so that
 * heights, flight times and the order of texts can be stated exactly. A sent label draws two
 * numbers, first its height and then its duration, and the sequence starts over when it runs out.
 * The labels found among the subviews stand for the texts still on their way.
 */
#include "ui/WSBulletView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Random.h"
#include "platform/uikit/Animation.h"
#include "testing/SandboxTest.h"
#include "ui/WSBulletLabel.h"

namespace {

// Builds views 300 points wide and reads back the texts in flight, in the order they were sent.
class WSBulletViewTest : public testing::SandboxTest {
protected:
    std::shared_ptr<WSBulletView> bullets(std::vector<std::string> texts, double height = 200) {
        return sys::View::make<WSBulletView>(sys::Rect{0, 0, 300, height}, std::move(texts));
    }
    static std::vector<std::string> sent(const WSBulletView& view) {
        std::vector<std::string> out;
        for (const auto& subview : view.subviews()) {
            // Other kinds of subview are passed over; a label without text still counts, as an
            // empty entry.
            if (const auto label = std::dynamic_pointer_cast<WSBulletLabel>(subview)) {
                out.push_back(label->text());
            }
        }
        return out;
    }
};

TEST_F(WSBulletViewTest, TextsGoOutInTurnOneASecond) {
    // Heights 20, 70, 120, 170 and flights of 5 to 8 seconds, in turn.
    sys::Random::setSequenceForTesting({20, 5, 70, 6, 120, 7, 170, 8});
    const auto view = bullets({"A", "B", "C"});
    view->startAnimation();
    view->startAnimation();  // still one timer
    clock().advance(2);
    EXPECT_EQ(sent(*view), (std::vector<std::string>{"A", "B"}));
    // Two texts are out and position_ is 2, so D joins behind C before the list wraps. The empty
    // text and the number are ignored.
    view->addNewString(sys::Value("D"));
    view->addNewString(sys::Value(""));
    view->addNewString(sys::Value(7));
    clock().advance(3);
    // After five ticks the list has wrapped once, and the first A, sent at second 1, is still
    // flying.
    EXPECT_EQ(sent(*view), (std::vector<std::string>{"A", "B", "C", "D", "A"}));

    view->stopAnimation();
    clock().advance(1);
    // At second 6 the first A completes its flight and is removed; the second A, sent at second 5,
    // stays until second 10.
    EXPECT_EQ(sent(*view), (std::vector<std::string>{"B", "C", "D", "A"}))
        << "nothing new; the first text's 5-second flight has ended";
    // The longest flight left is D's, from second 4 to 12, so by second 16 the view is empty.
    clock().advance(10);
    EXPECT_TRUE(sent(*view).empty()) << "texts on their way finish it and leave";
}

TEST_F(WSBulletViewTest, EachViewKeepsItsOwnPlace) {
    sys::Random::setSequenceForTesting({20, 5, 120, 5});
    const auto first = bullets({"A", "B", "C"});
    const auto second = bullets({"A", "B", "C"});
    first->labelAnimation();
    first->labelAnimation();
    second->labelAnimation();
    // Two sends moved the first view to index 2, while the second view still began with A.
    EXPECT_EQ(first->position(), 2u);
    EXPECT_EQ(sent(*second), (std::vector<std::string>{"A"}));
}

TEST_F(WSBulletViewTest, ALabelFliesOutLeftInFiveToNineSeconds) {
    const auto view = bullets({"Hi"});
    sys::Random::setSequenceForTesting({53});  // height 53 % 200, 53 % 5 + 5 = 8 seconds
    view->labelAnimation();
    const auto label = std::dynamic_pointer_cast<WSBulletLabel>(view->subviews().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->bounds().size, (sys::Size{20, 24}));
    EXPECT_EQ(view->frontCenterY(), 53);
    // The centre ends at minus half the 20-point width, while the label is still drawn at its
    // start, 300 + 10.
    EXPECT_EQ(label->center(), (sys::Point{-10, 53})) << "the model value is the flight's end";
    EXPECT_EQ(sys::Animation::presentationCenter(*label), (sys::Point{310, 53}));
    EXPECT_EQ(label->textColor(), sys::Color::rgb255(0, 174, 230));
    EXPECT_EQ(label->font(), sys::Font::system(20));
    // Just before the 8 seconds are over the label is still attached; the last hundredth removes
    // it.
    clock().advance(7.99);
    EXPECT_EQ(label->superview(), view);
    clock().advance(0.01);
    EXPECT_EQ(label->superview(), nullptr);
}

TEST_F(WSBulletViewTest, APlaceIsKeptInsideTheViewAndAwayFromTheLastText) {
    struct Case {
        // The number drawn, the centre of the text before and the expected centre. With h 24 the
        // edges push 5 to 17 and 195 to 183. In the last case the distance is exactly 24, which is
        // enough, so 130 stays.
        std::uint32_t random;
        double front;
        double centreY;
    };
    // A 24-point label in a view 200 high.
    for (const Case& c :
         {Case{5, WSBulletView::kNoNeighbour, 17}, Case{195, WSBulletView::kNoNeighbour, 183},
          Case{100, WSBulletView::kNoNeighbour, 100},
          Case{110, 100, 62},  // lower half: up two heights
          Case{90, 100, 138},  // upper half: down two heights
          Case{130, 106, 130}}) {
        sys::Random::setSequenceForTesting({c.random});
        WSBulletLabel label;
        label.setText("Hi");
        label.sizeToFitSuperFrame({0, 0, 300, 200}, c.front);
        EXPECT_EQ(label.center(), (sys::Point{310, c.centreY})) << c.random << " " << c.front;
    }
}

TEST_F(WSBulletViewTest, ATickWithEveryPlaceCoveredSendsNothing) {
    const auto view = bullets({"A", "B"}, 30);
    auto blocker = std::make_shared<WSBulletLabel>();
    // Spans x 290 to 340 and y -100 to 200, so it contains the entry corner at x 300 for every
    // height a view 30 high can offer.
    blocker->setFrame({290, -100, 50, 300});
    view->addSubview(blocker);
    view->labelAnimation();
    // The one entry is the blocker itself, which has no text.
    EXPECT_EQ(sent(*view), (std::vector<std::string>{""}));
    EXPECT_EQ(view->position(), 0u) << "the text waits for the next tick";

    blocker->removeFromSuperview();
    view->labelAnimation();
    EXPECT_EQ(sent(*view), (std::vector<std::string>{"A"}));

    // A view too low to offer any height still places its texts.
    const auto flat = bullets({"A"}, 0.2);
    // A height of 0.2 rounds to 0, so no number is drawn for it and the label is centred at half
    // its own height.
    flat->labelAnimation();
    EXPECT_EQ(sent(*flat).size(), 1u);
}

}  // namespace
