// A person reads and taps a text only where it is drawn whole and in sight: a cut title, a text
// scrolled out of its list, covered by a view above it or off the screen does not show, and a
// button under an alert cannot be read or tapped. A screen a person reaches shows its first row
// or field below its navigation bar; the screen on top shows what it and its bar draw.
#include "journeys/Person.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace journeys {
namespace {

using sys::Rect;

class PersonTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window->setBackgroundColor(sys::Color::whiteColor());
        window->makeKeyAndVisible();
        person_ = std::make_unique<Person>(clock());
    }

    std::shared_ptr<sys::Label> labelIn(const sys::ViewPtr& parent, const std::string& text,
                                        Rect frame) {
        auto label = std::make_shared<sys::Label>(frame);
        label->setFont(sys::Font::system(17));
        label->setText(text);
        parent->addSubview(label);
        return label;
    }

    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
    std::unique_ptr<Person> person_;
    Person& person() { return *person_; }
};

TEST_F(PersonTest, ReadsATextOnlyWhereItIsDrawnWholeAndInSight) {
    // 17-point Chinese characters are 17 points wide; a line is 20.4 points high.
    const std::string title = "春装搭配节开始啦";  // 8 characters: 136 points
    struct Case {
        const char* what;
        std::function<void(const sys::ViewPtr& stage)> lay;
        bool shows;
    };
    const Case cases[] = {
        {"whole on screen",
         [&](const auto& stage) {
             labelIn(stage, title, {10, 100, 200, 30});
         },
         true},
        {"cut short with an ellipsis",
         [&](const auto& stage) {
             labelIn(stage, title, {10, 100, 90, 30});
         },
         false},
        {"half out of its clipping list",
         [&](const auto& stage) {
             auto list = std::make_shared<sys::View>(Rect{10, 100, 300, 40});
             list->setClipsToBounds(true);
             stage->addSubview(list);
             labelIn(list, title, {0, 28, 200, 24});
         },
         false},
        {"under an opaque view drawn above it",
         [&](const auto& stage) {
             labelIn(stage, title, {10, 100, 200, 30});
             auto sheet = std::make_shared<sys::View>(Rect{0, 90, 320, 60});
             sheet->setBackgroundColor(sys::Color::whiteColor());
             stage->addSubview(sheet);
         },
         false},
        {"under a picture's opaque part",
         [&](const auto& stage) {
             labelIn(stage, title, {10, 100, 200, 30});
             auto picture = std::make_shared<sys::ImageView>(Rect{0, 90, 320, 60});
             picture->setImage(
                 sys::Image::withPixels(sys::PixelBuffer(32, 6, sys::Color::black())));
             picture->setUserInteractionEnabled(false);
             stage->addSubview(picture);
         },
         false},
        {"under a faint veil",
         [&](const auto& stage) {
             labelIn(stage, title, {10, 100, 200, 30});
             auto veil = std::make_shared<sys::View>(Rect{0, 90, 320, 60});
             veil->setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.4));
             veil->setUserInteractionEnabled(false);
             stage->addSubview(veil);
         },
         true},
        {"right of the screen",
         [&](const auto& stage) {
             labelIn(stage, title, {300, 100, 200, 30});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = std::make_shared<sys::View>(window->bounds());
        window->addSubview(stage);
        c.lay(stage);
        EXPECT_EQ(person().shows(title), c.shows);
        EXPECT_EQ(person().findText(title) != nullptr, c.shows);
        EXPECT_EQ(person().findTextContaining("搭配节") != nullptr, c.shows);
        stage->removeFromSuperview();
    }
}

TEST_F(PersonTest, ReadsWhatACutTitleShows) {
    labelIn(window, "春装搭配节开始啦", {10, 100, 90, 30});
    EXPECT_EQ(person().textsShown(), std::vector<std::string>{"春装搭配…"});
}

TEST_F(PersonTest, AButtonUnderAnAlertCannotBeReadOrTapped) {
    auto button = sys::Button::withType(sys::ButtonType::System);
    button->setTitle("立即支付");
    button->setFrame({60, 270, 200, 40});
    window->addSubview(button);
    person().settle();
    ASSERT_TRUE(person().findText("立即支付")) << Person::screenDump();

    auto alert = std::make_shared<sys::AlertView>("确认支付这笔订单？", "", std::nullopt,
                                                  std::vector<sys::AlertButton>{{"确认", {}}});
    alert->show();
    person().settle();
    EXPECT_TRUE(person().findText("确认")) << "the alert's own button";
    EXPECT_FALSE(person().shows("立即支付")) << Person::screenDump();
    EXPECT_FALSE(person().findText("立即支付"));
}

// A finger waits for what slides or fades into place before it presses: a person taps a button
// where it is drawn at rest, not where it is going.
TEST_F(PersonTest, AFingerWaitsUntilWhatItTapsRests) {
    struct Case {
        const char* what;
        std::function<void(sys::Button&)> from;  // where the button starts, before it animates
    };
    const Case cases[] = {
        {"slides up",
         [](sys::Button& b) {
             b.setCenter({160, 700});
         }},
        {"fades in", [](sys::Button& b) { b.setAlpha(0.05); }},
    };
    constexpr double kSeconds = 0.6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = sys::Button::withType(sys::ButtonType::System);
        button->setTitle("拍照");
        button->setFrame({60, 400, 200, 40});
        window->addSubview(button);
        double tappedAt = -1;
        button->addAction(sys::ControlEvent::TouchUpInside,
                          [&](sys::Control&) { tappedAt = clock().now(); });
        const sys::Point rest = button->center();
        c.from(*button);
        const double start = clock().now();
        sys::Animation::animate(kSeconds, [&] {
            button->setCenter(rest);
            button->setAlpha(1);
        });
        person().wait(kSeconds / 2);
        ASSERT_TRUE(person().tapText("拍照")) << Person::screenDump();
        EXPECT_GE(tappedAt, start + kSeconds) << "pressed before it came to rest";
        button->removeFromSuperview();
    }
}

// An animation that keeps its last frame (drawn away from where the view rests) does not hold
// the finger for ever: the button stopped moving.
TEST_F(PersonTest, AButtonKeptAtTheLastFrameOfItsAnimationCanBeTapped) {
    auto button = sys::Button::withType(sys::ButtonType::System);
    button->setTitle("拍照");
    button->setFrame({60, 400, 200, 40});
    window->addSubview(button);
    bool tapped = false;
    button->addAction(sys::ControlEvent::TouchUpInside, [&](sys::Control&) { tapped = true; });
    auto fade = sys::BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.9);
    fade->setDuration(0.2);
    fade->setRemovedOnCompletion(false);
    fade->setFillMode(sys::FillMode::Forwards);
    button->addAnimation(fade);
    person().settle();
    EXPECT_TRUE(person().tapText("拍照"));
    EXPECT_TRUE(tapped);
}

// Every screen reached shows its first row or field below its navigation bar (it ends at 64).
TEST_F(PersonTest, AScreenReachedWithItsFirstFieldUnderTheBarFails) {
    for (const double fieldTop : {80.0, 30.0}) {
        SCOPED_TRACE(fieldTop);
        auto screen = sys::Object::make<sys::ViewController>();
        auto field = std::make_shared<sys::TextField>(Rect{20, fieldTop, 200, 30});
        field->setPlaceholder("输入手机号");
        screen->view()->addSubview(field);
        window->setRootViewController(sys::Object::make<sys::NavigationController>(screen));
        if (fieldTop < 64) {
            EXPECT_NONFATAL_FAILURE(person().waitForScreen("ViewController"),
                                    "under the navigation bar");
        } else {
            EXPECT_TRUE(person().waitForScreen("ViewController"));
        }
    }
}

// The check holds on every screen reached: a list scrolled on (a chat at its newest message) by
// what shows of its first row, cut at the list's top edge; a screen without rows or fields by
// the first thing it shows, once the person acts on it.
TEST_F(PersonTest, EveryScreenReachedIsCheckedAgainstTheBar) {
    enum class Shows { AScrolledList, OnlyALabel };
    const struct {
        Shows shows;
        double top;  // of the list or the label
    } cases[] = {{Shows::AScrolledList, 64}, {Shows::AScrolledList, 0},
                 {Shows::OnlyALabel, 80},    {Shows::OnlyALabel, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.shows) << " at " << c.top);
        auto screen = sys::Object::make<sys::ViewController>();
        if (c.shows == Shows::AScrolledList) {
            auto list = std::make_shared<sys::ScrollView>(Rect{0, c.top, 320, 400});
            list->setContentSize({320, 2000});
            auto row = sys::View::make<sys::TableViewCell>(sys::TableViewCellStyle::Default, "");
            row->setFrame({0, 500, 320, 44});
            row->textLabel()->setText("在吗");
            list->addSubview(row);
            list->setContentOffset({0, 510});
            screen->view()->addSubview(list);
        } else {
            labelIn(screen->view(), "怎样得到积分", {20, c.top, 200, 30});
        }
        window->setRootViewController(sys::Object::make<sys::NavigationController>(screen));
        const auto reachAndAct = [&] {
            EXPECT_TRUE(person().waitForScreen("ViewController"));
            person().tapAt({160, 520});
        };
        if (c.top < 64) {
            EXPECT_NONFATAL_FAILURE(reachAndAct(), "under the navigation bar");
        } else {
            reachAndAct();
        }
    }
}

// What the screen on top shows: its own views and its bar's title, not what the window draws
// beside it (a tab bar's count).
TEST_F(PersonTest, TheScreenOnTopShowsItsOwnTextsAndItsTitle) {
    auto screen = sys::Object::make<sys::ViewController>();
    screen->setTitle("编辑");
    labelIn(screen->view(), "出生年份", {20, 100, 200, 30});
    window->setRootViewController(sys::Object::make<sys::NavigationController>(screen));
    labelIn(window, "3", {280, 520, 30, 30});

    ASSERT_TRUE(person().waitForScreenShowing("ViewController", "出生年份"));
    EXPECT_TRUE(person().topScreenShows("编辑"));
    EXPECT_EQ(person().screenTitle(), "编辑");
    EXPECT_TRUE(person().shows("3"));
    EXPECT_FALSE(person().topScreenShows("3")) << "drawn by the window, not the screen";
    EXPECT_NONFATAL_FAILURE(person().waitForScreenShowing("ViewController", "3", 0.2),
                            "never showed \"3\"");
}

}  // namespace
}  // namespace journeys
