/*
 * Checks the chat's message rows without a screen: their heights, the frames they lay out, when an
 * avatar is requested, the voice bubble, and the tap event that a bubble sends up its view chain.
 * The fixture builds MessageModel objects directly. A test either passes one to the height
 * function registered under a cell's name, or gives it to a real cell through setData and reads
 * the result back. The expected frames belong to a row 320 points wide with a 50 point avatar. The
 * voice bubble's frames are read after layoutIfNeeded, because a pending layout could still move
 * them.
 */
#include "chat/SmsListCell.h"

#include <gtest/gtest.h>

#include "chat/MessageModel.h"
#include "chat/SmsAudioLeftCell.h"
#include "chat/SmsAudioRightCell.h"
#include "chat/SmsImageLeftCell.h"
#include "chat/SmsImageRightCell.h"
#include "chat/SmsTextLeftCell.h"
#include "chat/SmsTextRightCell.h"
#include "chat/TVChatAudioBubbleView.h"
#include "chat/TVChatBaseBubbleView.h"
#include "chat/UIResponder_Router.h"
#include "platform/uikit/CopyableLabel.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressView.h"
#include "testing/DrawnInk.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/QYCircleImageView.h"

namespace {

// The builders are static and share no state, so a test may change the model it gets, as the voice
// tests do with isPlaying, without affecting another.
class SmsListCellTest : public testing::SandboxTest {
protected:
    static std::shared_ptr<MessageModel> item(std::int64_t type, bool isSender) {
        auto model = std::make_shared<MessageModel>();
        model->type = type;
        model->isSender = isSender;
        model->message =
            std::make_shared<sys::IMMessage>("m1", "other", std::vector<sys::IMMessageBody>{});
        // A fixed stamp gives the models the same message time on every run.
        model->message->setTimestamp(1'700'000'000'000);
        return model;
    }
    static std::shared_ptr<MessageModel> text(const std::string& content, bool isSender = false) {
        auto model = item(1, isSender);
        model->content = content;
        return model;
    }
    static std::shared_ptr<MessageModel> picture(sys::Size size, bool isSender = false) {
        auto model = item(2, isSender);
        // A size with no width stands for a missing picture and gives a null image. A sent row's
        // picture goes into image, a received row's into thumbnailImage.
        const auto image = size.width > 0 ? sys::Image::blank(size) : nullptr;
        (isSender ? model->image : model->thumbnailImage) = image;
        return model;
    }
    static double height(const char* cell, const std::shared_ptr<MessageModel>& model) {
        const auto function = TNTableViewCell::cellHeightFunction(cell);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The test therefore runs on, and the null check below is needed. The -1
        // for a missing function or height matches no expected height, so the caller's comparison
        // fails too.
        EXPECT_TRUE(function) << cell;
        return function ? function(model, 320).value_or(-1) : -1;
    }
};

TEST_F(SmsListCellTest, RowHeightsComeFromTheTextMetricAndThePictures) {
    // Repeats one character, so the count alone decides where the text wraps: 16 fit on a line, 17
    // take two lines and 50 take four (16 + 16 + 16 + 2).
    const auto cjk = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "好";
        return s;
    };
    struct Case {
        const char* cell;
        std::shared_ptr<MessageModel> model;
        double height;
    };
    // A text row is 24 above the text, 16.8 per line and 10 below, but at least 65: one line would
    // give only 50.8 and is raised, while two lines give 67.6 and stand. Picture rows use the same
    // 24 and 10 without that minimum, so a picture 20 high gives 54. The 690 wide picture keeps
    // its full height of 460 although the row is 320 wide.
    const std::vector<Case> cases{
        {"SmsTextLeftCell", text("好"), 65},
        {"SmsTextRightCell", text(cjk(16), true), 65},           // one full line of 230 points
        {"SmsTextLeftCell", text(cjk(17)), 24 + 2 * 16.8 + 10},  // two lines
        {"SmsTextRightCell", text(cjk(50), true), 24 + 4 * 16.8 + 10},
        {"SmsImageLeftCell", picture({100, 80}), 24 + 80 + 10},
        {"SmsImageRightCell", picture({40, 20}, true), 24 + 20 + 10},  // no minimum
        {"SmsImageLeftCell", picture({690, 460}), 24 + 460 + 10},
        {"SmsAudioLeftCell", item(5, false), 67},
        {"SmsAudioRightCell", item(5, true), 67},
        {"SmsSystemMessageCell", text("系统消息"), 12 * 1.2 + 6 + 20},
    };
    for (const Case& c : cases) {
        // The line heights are fractions with no exact binary form, so the sums are compared
        // within a tolerance.
        EXPECT_NEAR(height(c.cell, c.model), c.height, 1e-9) << c.cell << " " << c.model->content;
    }
}

// The height function works from the model alone, while setData on a real cell starts the avatar
// request. Separate URLs for the two models show which step caused a request.
TEST_F(SmsListCellTest, MeasuringARowLoadsNoAvatarWhileAShownRowDoes) {
    testing::FakeService service;
    service.hold("GET", "/measured.png");
    service.hold("GET", "/shown.png");
    const auto measured = text("好");
    measured->headImageURL = service.baseUrl() + "/measured.png";
    EXPECT_EQ(height("SmsTextLeftCell", measured), 65);

    const auto shown = text("好");
    shown->headImageURL = service.baseUrl() + "/shown.png";
    const auto cell = sys::View::make<SmsTextLeftCell>();
    cell->setData(shown);
    // The request arrives asynchronously, so the loop has to run until the service holds it.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/shown.png") == 1; }));
    // Checked only after the later request has arrived: a request started by the earlier measuring
    // would have had its chance to show up by then.
    EXPECT_TRUE(service.requests("GET", "/measured.png").empty());
}

// Pictures show at their own size, wide ones too: a left row starts them under the time, a right
// row ends them at the time's right edge.
TEST_F(SmsListCellTest, PicturesShowAtTheirOwnSizeUnderTheTime) {
    struct Case {
        bool right;
        sys::Size size;
        sys::Rect frame;
    };
    // A left picture starts at 70, which is the avatar's 10 + 50 and a gap of 10. A right one ends
    // at 250, 10 before the avatar at 260, so its x is 250 less its width: 210 for 40 points, and
    // -650 for 900, which runs off the row's left edge rather than shrinking.
    for (const Case& c :
         {Case{false, {100, 80}, {70, 24, 100, 80}}, Case{true, {40, 20}, {250 - 40, 24, 40, 20}},
          Case{false, {900, 300}, {70, 24, 900, 300}},
          Case{true, {900, 300}, {250 - 900, 24, 900, 300}}}) {
        // Generic because the two picture cells are made as different types. The frame is set
        // before the data, so the picture is placed in a row of known width.
        const auto shown = [&](const auto& cell) {
            cell->setFrame({0, 0, 320, 65});
            cell->setData(picture(c.size, c.right));
            return cell->pictureView()->frame();
        };
        const sys::Rect frame = c.right ? shown(sys::View::make<SmsImageRightCell>())
                                        : shown(sys::View::make<SmsImageLeftCell>());
        EXPECT_EQ(frame, c.frame) << c.right << " " << c.size.width;
    }
}

// The two sides mirror each other across a 320 point row: the avatar keeps 10 points to its edge
// (10 on the left, 320 - 50 - 10 = 260 on the right), and text and time keep 10 points to the
// avatar.
TEST_F(SmsListCellTest, TextAndTimeSitBesideTheAvatarOnEachSide) {
    const auto left = sys::View::make<SmsTextLeftCell>();
    left->setData(text("早"));
    EXPECT_EQ(left->avatar()->frame(), (sys::Rect{10, 10, 50, 50}));
    EXPECT_EQ(left->timeLabel()->frame().minX(), 70);
    EXPECT_EQ(left->contentLabel()->frame().origin, (sys::Point{70, 24}));

    const auto right = sys::View::make<SmsTextRightCell>();
    right->setData(text("早", true));
    EXPECT_EQ(right->avatar()->frame(), (sys::Rect{260, 10, 50, 50}));
    EXPECT_EQ(right->timeLabel()->frame().maxX(), 250) << "the time ends 10 points before it";
    EXPECT_EQ(right->timeLabel()->frame().size.height, 12);
    // The right side is checked by its far edge, because its left edge moves with the width of the
    // text.
    EXPECT_EQ(right->contentLabel()->frame().maxX(), 250);
    EXPECT_FALSE(right->timeLabel()->text().empty());
}

// The dot marks a received message that has not been played. A sent one hides it even while
// isPlayed is false, which is what the first case pins down.
TEST_F(SmsListCellTest, TheVoiceBubbleShowsLengthSpeakerAndTheUnplayedDot) {
    struct Case {
        bool isSender;
        bool isPlayed;
        bool dotHidden;
        sys::Point speaker;
        double lengthX;
    };
    for (const Case& c :
         {Case{true, false, true, {45, 8}, 15}, Case{false, false, false, {6, 8}, 21},
          Case{false, true, true, {6, 8}, 21}}) {
        auto model = item(5, c.isSender);
        model->time = 12;
        model->isPlayed = c.isPlayed;
        // Both branches of the conditional need one common type, so the first is cast to the base
        // pointer and the second converts to it.
        const auto cell =
            c.isSender ? std::static_pointer_cast<SmsListCell>(sys::View::make<SmsAudioRightCell>())
                       : sys::View::make<SmsAudioLeftCell>();
        cell->setData(model);
        const auto bubble = cell->findFirst<TVChatAudioBubbleView>();
        ASSERT_TRUE(bubble);
        bubble->layoutIfNeeded();
        EXPECT_EQ(bubble->frame().size, (sys::Size{66, 31}));
        EXPECT_EQ(bubble->lengthLabel()->text(), "12'");
        EXPECT_EQ(bubble->isReadView()->isHidden(), c.dotHidden);
        EXPECT_EQ(bubble->animationImageView()->frame().origin, c.speaker);
        EXPECT_EQ(bubble->lengthLabel()->frame().minX(), c.lengthX);
        if (!c.isSender) {
            // The dot lies outside the 66 point bubble: 5 points past its right edge (66 + 5 = 71)
            // and 5 above its top.
            EXPECT_EQ(bubble->isReadView()->frame().origin, (sys::Point{71, -5}));
        }
        // The same cell gets the same model again, and the bubble found earlier is the one
        // checked. The second setData must therefore update that bubble in place; a replacement
        // would leave this one still.
        model->isPlaying = true;
        cell->setData(model);
        EXPECT_TRUE(bubble->animationImageView()->isAnimating());
    }
}

// Lengths of one and two digits are tried on both sides, because the label keeps its 30 by 15 size
// whatever it shows. Sent, it spans 15 to 45, where the speaker starts; received, it spans 21 to
// 51, starting where the speaker at 6 ends.
TEST_F(SmsListCellTest, TheVoiceBubblesLengthMeetsItsSpeakerEdgeToEdge) {
    for (const bool isSender : {true, false}) {
        for (const int seconds : {3, 60}) {
            SCOPED_TRACE(std::to_string(seconds) + (isSender ? " sent" : " received"));
            auto model = item(5, isSender);
            model->time = seconds;
            model->isPlayed = true;
            const auto cell =
                isSender
                    ? std::static_pointer_cast<SmsListCell>(sys::View::make<SmsAudioRightCell>())
                    : sys::View::make<SmsAudioLeftCell>();
            cell->setData(model);
            const auto bubble = cell->findFirst<TVChatAudioBubbleView>();
            ASSERT_TRUE(bubble);
            bubble->layoutIfNeeded();
            const sys::Rect label = bubble->lengthLabel()->frame();
            const sys::Rect speaker = bubble->animationImageView()->frame();
            EXPECT_EQ(label.size, (sys::Size{30, 15}));
            EXPECT_EQ(label.minY(), speaker.minY());
            if (isSender) {
                EXPECT_EQ(label.maxX(), speaker.minX())
                    << "the length ends where the speaker begins";
            } else {
                EXPECT_EQ(label.minX(), speaker.maxX())
                    << "the length begins where the speaker ends";
            }
            // The label's frame says nothing about where the digits land, so the drawn pixels are
            // measured as well and must stay within the bubble's width. The empty check comes
            // first, since a label that drew nothing has no edges worth comparing.
            const sys::Rect length = testing::drawnInk(*bubble, *bubble->lengthLabel());
            ASSERT_FALSE(length.isEmpty());
            EXPECT_LE(length.maxX(), bubble->bounds().maxX());
            EXPECT_GE(length.minX(), 0);
        }
    }
}

// A view that answers router events, as no screen of the app does.
class RouterEventCatcher : public sys::View, public RouterEventResponder {
public:
    using sys::View::View;
    // Keeps a copy of each event in order of arrival, so a test can look at it after the press has
    // returned. It passes nothing further up.
    void routerEventWithName(const std::string& eventName,
                             const RouterUserInfo& userInfo) override {
        events.emplace_back(eventName, userInfo);
    }
    std::vector<std::pair<std::string, RouterUserInfo>> events;
};

// The plain view in the middle does not answer router events, so the catcher gets the event only
// if the search goes on past it to the next ancestor.
TEST_F(SmsListCellTest, ATapOnABubbleClimbsTheChainWithItsModel) {
    const auto catcher = sys::View::make<RouterEventCatcher>(sys::Rect{0, 0, 320, 67});
    const auto between = sys::View::make<sys::View>(sys::Rect{0, 0, 320, 67});
    const auto bubble = sys::View::make<TVChatBaseBubbleView>(sys::Rect{0, 0, 66, 31});
    catcher->addSubview(between);
    between->addSubview(bubble);

    bubble->bubbleViewPressed();
    ASSERT_EQ(catcher->events.size(), 1u);
    EXPECT_FALSE(catcher->events[0].second.contains("message")) << "no model yet";

    const auto model = item(5, false);
    bubble->setModel(model);
    bubble->bubbleViewPressed();
    ASSERT_EQ(catcher->events.size(), 2u);
    EXPECT_EQ(catcher->events[1].first, "kRouterEventChatCellBubbleTapEventName");
    // This refers into the events vector, so it holds only until another event is appended.
    const auto& carried = catcher->events[1].second.at("message");
    // The payload is a std::any, which gives its value back only for the exact stored type.
    // Checking the type first makes a mismatch a test failure instead of a thrown bad_any_cast.
    ASSERT_EQ(carried.type(), typeid(std::shared_ptr<MessageModel>));
    EXPECT_EQ(std::any_cast<std::shared_ptr<MessageModel>>(carried), model);
}

TEST_F(SmsListCellTest, TheBaseBubbleCarriesAnEmptyBackPictureAndAProgressSlot) {
    const auto bubble = sys::View::make<TVChatBaseBubbleView>(sys::Rect{0, 0, 66, 31});
    const auto back = bubble->backImageView();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->superview(), bubble);
    EXPECT_EQ(back->frame(), bubble->bounds());
    EXPECT_EQ(back->image(), nullptr);
    // The new size differs from the one at creation, so a back picture that was sized only once
    // would fail the next check.
    bubble->setFrame({0, 0, 120, 40});
    bubble->layoutIfNeeded();
    EXPECT_EQ(back->frame(), bubble->bounds()) << "it follows the bubble's size";

    EXPECT_EQ(bubble->progressView(), nullptr);
    bubble->progress(0.5);  // no bar: nothing to move
    const auto bar = std::make_shared<sys::ProgressView>(sys::Rect{0, 0, 66, 2});
    // The bar is optional: progress reaches it only once it is set here, and the 0.5 sent earlier
    // is not what it shows afterwards.
    bubble->setProgressView(bar);
    bubble->progress(0.25);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.25);

    // The base height is 30 for either side and for both types tried, so it depends on neither.
    for (const bool sender : {true, false}) {
        EXPECT_EQ(TVChatBaseBubbleView::heightForBubbleWithObject(*item(1, sender)), 30);
        EXPECT_EQ(TVChatBaseBubbleView::heightForBubbleWithObject(*item(5, sender)), 30);
    }
}

}  // namespace
