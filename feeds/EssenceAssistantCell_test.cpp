#include "feeds/EssenceAssistantCell.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "feeds/EssenceAssistantModel.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/FeedsTest.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace {

constexpr const char* kNextOffer = EssenceAssistantCell::kNextOfferPath;

std::shared_ptr<EssenceModelItem> offerEntry(const std::string& timeout,
                                             const std::string& title = "私人搭配课堂") {
    auto entry = std::make_shared<EssenceModelItem>();
    entry->parseData(feeds_test::wrap(R"({"type": 2, "content": {"uid": "2001", "timeout": ")" +
                                      timeout + R"(", "title": ")" + title + R"("}})"));
    return entry;
}

std::string offerReply(const std::string& timeout, const std::string& title) {
    return R"({"errCode": 200, "data": {"uid": "2002", "timeout": ")" + timeout +
           R"(", "title": ")" + title + R"("}})";
}

class EssenceAssistantCellTest : public feeds_test::ScreenTest {
protected:
    // A row on the screen, as the feed's table shows it.
    std::shared_ptr<EssenceAssistantCell> row() {
        auto cell = std::dynamic_pointer_cast<EssenceAssistantCell>(
            sys::Nib::loadNibNamed(EssenceAssistantCell::kNibName).at(0));
        window()->addSubview(cell);
        return cell;
    }
    static std::string digits(const EssenceAssistantCell& cell) {
        std::string shown;
        for (const auto& box : cell.timeLabels()) shown += box->text();
        return shown;
    }
    std::size_t asked() const { return service.requests("GET", kNextOffer).size(); }
    void tick(double seconds) {
        clock().advance(seconds);
        loop().runUntilIdle();
    }
};

TEST_F(EssenceAssistantCellTest, TheFirstTickShowsTheTimeLeftAtOnceClampedTo9959) {
    struct Case {
        const char* duration;
        const char* shown;
    };
    for (const Case& c : {Case{"300", "0459"}, Case{"65", "0104"}, Case{"6000", "9959"},
                          Case{"6001", "9959"}, Case{"90000", "9959"}}) {
        const auto cell = row();
        cell->setData(offerEntry(c.duration));
        EXPECT_EQ(digits(*cell), c.shown) << c.duration;
        EXPECT_TRUE(cell->isCounting());
        EXPECT_EQ(EssenceAssistantCell::cellHeight(nullptr, 320), 164);
    }
}

TEST_F(EssenceAssistantCellTest, AnEndedOfferAsksForTheNextOneForItsOwnEntry) {
    service.reply("GET", kNextOffer, offerReply("120", "新的课堂"));
    const auto cell = row();
    const auto entry = offerEntry("300");
    cell->setData(entry);
    tick(299);
    EXPECT_EQ(digits(*cell), "0000");
    EXPECT_EQ(entry->assistantItem()->duration(), "0");
    EXPECT_EQ(asked(), 0u);
    tick(1);
    EXPECT_FALSE(cell->isCounting());
    settle();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(entry->assistantItem()->content(), "新的课堂");
    EXPECT_EQ(cell->goddessIntroLabel()->text(), "新的课堂");
    EXPECT_EQ(digits(*cell), "0159");
    EXPECT_TRUE(cell->isCounting());
}

// The next offer belongs to the session that asked: answered after a logout, or after another
// person signed in, it is not shown, and the row asks again when it shows its entry again.
TEST_F(EssenceAssistantCellTest, AnOfferAnsweredAfterItsSessionEndedIsNotShown) {
    service.reply("GET", kNextOffer, offerReply("120", "新的课堂"));
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signIn(1);
        const auto cell = row();
        const auto entry = offerEntry("1", "旧的课堂");
        service.hold("GET", kNextOffer);
        cell->setData(entry);
        tick(1);
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", kNextOffer) == 1; }));
        c.meanwhile();
        service.release("GET", kNextOffer);
        settle();
        EXPECT_EQ(entry->assistantItem()->content(), c.stands ? "新的课堂" : "旧的课堂");
        EXPECT_EQ(cell->goddessIntroLabel()->text(), c.stands ? "新的课堂" : "旧的课堂");
        if (!c.stands) {
            const std::size_t before = asked();
            cell->setData(entry);
            settle();
            EXPECT_EQ(asked(), before + 1) << "the row is not left waiting";
        }
        cell->removeFromSuperview();
    }
}

TEST_F(EssenceAssistantCellTest, NoTimeLeftWritesNoDigitsAndAsksAtOnce) {
    service.reply("GET", kNextOffer, R"({"errCode": 500, "errMsg": "忙"})");
    for (const char* duration : {"0", "-5", "abc"}) {
        const std::size_t before = asked();
        const auto cell = row();
        cell->setData(offerEntry(duration));
        EXPECT_EQ(digits(*cell), "") << duration;
        settle();
        EXPECT_EQ(asked(), before + 1) << duration;
        EXPECT_FALSE(cell->isCounting()) << "a failure leaves the row stopped";
    }
}

TEST_F(EssenceAssistantCellTest, AReplyGoesToTheEntryThatEndedEvenWhenTheRowShowsAnother) {
    service.reply("GET", kNextOffer, offerReply("600", "给第一个"));
    const auto cell = row();
    const auto first = offerEntry("1", "第一个");
    const auto second = offerEntry("500", "第二个");
    cell->setData(first);
    tick(1);
    cell->setData(second);
    settle();
    EXPECT_EQ(first->assistantItem()->content(), "给第一个");
    EXPECT_EQ(second->assistantItem()->content(), "第二个");
    EXPECT_EQ(cell->goddessIntroLabel()->text(), "第二个");
    EXPECT_EQ(second->assistantItem()->duration(), "498") << "it kept its own deadline";
}

// A row given another entry while it still asks for the one before: when that entry's offer has
// ended by the time the question is answered (or fails), the row asks for its next offer and
// counts it down, instead of staying on 00:00.
TEST_F(EssenceAssistantCellTest, ARowReusedWhileItAsksCountsTheNextOfferOfItsNewEntry) {
    struct Case {
        const char* name;
        const char* firstAnswer;
        const char* secondOffer;  // duration of the entry the row shows meanwhile
    };
    const std::string refused = R"({"errCode": 500, "errMsg": "忙"})";
    const std::string answered = offerReply("600", "给第一个");
    for (const Case& c : {Case{"answered, ended at once", answered.c_str(), "0"},
                          Case{"answered, ended while asking", answered.c_str(), "2"},
                          Case{"failed, ended while asking", refused.c_str(), "2"}}) {
        SCOPED_TRACE(c.name);
        const auto cell = row();
        const auto first = offerEntry("1", "第一个");
        const auto second = offerEntry(c.secondOffer, "第二个");
        service.reply("GET", kNextOffer, c.firstAnswer);
        service.hold("GET", kNextOffer);
        cell->setData(first);
        tick(1);
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", kNextOffer) == 1; }));
        const std::size_t before = asked();
        cell->setData(second);
        tick(3);
        EXPECT_EQ(digits(*cell), "0000");

        service.reply("GET", kNextOffer, offerReply("300", "给第二个"));
        service.release("GET", kNextOffer);
        ASSERT_TRUE(loop().runUntil([&] { return asked() == before + 1; }))
            << "the shown entry asks for its next offer";
        ASSERT_TRUE(
            loop().runUntil([&] { return second->assistantItem()->content() == "给第二个"; }));
        EXPECT_EQ(cell->goddessIntroLabel()->text(), "给第二个");
        EXPECT_EQ(digits(*cell), "0459");
        EXPECT_TRUE(cell->isCounting());
        cell->removeFromSuperview();
    }
}

TEST_F(EssenceAssistantCellTest, OffersThatComeBackEndedAreAskedForEverMoreSlowly) {
    service.reply("GET", kNextOffer, offerReply("0", "已结束"));
    const auto cell = row();
    cell->setData(offerEntry("0"));
    settle();
    ASSERT_EQ(asked(), 1u);
    tick(EssenceAssistantCell::kFirstRetryDelay - 0.5);
    settle();
    EXPECT_EQ(asked(), 1u);
    tick(0.5);
    settle();
    EXPECT_EQ(asked(), 2u);
    tick(2 * EssenceAssistantCell::kFirstRetryDelay - 0.5);
    settle();
    EXPECT_EQ(asked(), 2u);
    tick(0.5);
    settle();
    EXPECT_EQ(asked(), 3u);
}

// A row reused for another entry while the first entry waits out its back-off: the new entry's
// ended offer is asked for at once (it sat on 00:00 until the first entry's retry, up to 300 s),
// and the first entry keeps its own back-off when the row shows it again.
TEST_F(EssenceAssistantCellTest, EachEntryWaitsOutItsOwnBackOff) {
    struct Case {
        const char* name;
        const char* secondOffer;  // duration of the entry the row is reused for
        double shownFor;          // seconds the row shows it before the question is looked for
    };
    for (const Case& c : {Case{"ended when shown", "0", 0}, Case{"ends while shown", "2", 3}}) {
        SCOPED_TRACE(c.name);
        const auto cell = row();
        const auto first = offerEntry("0", "第一个");
        const auto second = offerEntry(c.secondOffer, "第二个");
        service.reply("GET", kNextOffer, offerReply("0", "已结束"));
        cell->setData(first);
        settle();
        const std::size_t before = asked();  // answered ended: the first entry waits 5 s

        service.reply("GET", kNextOffer, offerReply("600", "给第二个"));
        cell->setData(second);
        tick(c.shownFor);
        settle();
        EXPECT_EQ(asked(), before + 1) << "the second entry's question does not wait";
        EXPECT_EQ(second->assistantItem()->content(), "给第二个");
        EXPECT_TRUE(cell->isCounting());

        cell->setData(first);
        tick(EssenceAssistantCell::kFirstRetryDelay - c.shownFor - 0.5);
        settle();
        EXPECT_EQ(asked(), before + 1) << "the first entry still waits out its own back-off";
        tick(0.5);
        settle();
        EXPECT_EQ(asked(), before + 2);
        EXPECT_EQ(first->assistantItem()->content(), "给第二个");
        cell->removeFromSuperview();
    }
}

TEST_F(EssenceAssistantCellTest, ARowThatGoesStopsCounting) {
    service.reply("GET", kNextOffer, offerReply("600", "x"));
    auto cell = row();
    const auto entry = offerEntry("3");
    cell->setData(entry);
    const std::weak_ptr<EssenceAssistantCell> weak = cell;
    cell->removeFromSuperview();
    cell.reset();
    EXPECT_TRUE(weak.expired()) << "the timer holds the row weakly";
    tick(10);
    settle();
    EXPECT_EQ(asked(), 0u);
    EXPECT_EQ(entry->assistantItem()->duration(), "0") << "the entry's own deadline passed";
}

// A row that leaves the window (another screen covers the feed) keeps counting its offer down
// and asks for the next one at the end, off the screen all along.
TEST_F(EssenceAssistantCellTest, ARowOffTheScreenKeepsTicking) {
    service.reply("GET", kNextOffer, offerReply("600", "新的课堂"));
    const auto cell = row();
    const auto entry = offerEntry("300");
    cell->setData(entry);
    settle();
    cell->removeFromSuperview();
    EXPECT_TRUE(cell->isCounting());
    tick(10);
    EXPECT_EQ(digits(*cell), "0449") << "the boxes follow off the screen";
    EXPECT_EQ(entry->assistantItem()->duration(), "289");

    tick(289);
    EXPECT_EQ(digits(*cell), "0000");
    EXPECT_EQ(asked(), 0u);
    tick(1);
    ASSERT_TRUE(loop().runUntil([&] { return asked() == 1; }));
    ASSERT_TRUE(loop().runUntil([&] { return entry->assistantItem()->content() == "新的课堂"; }));
    EXPECT_EQ(cell->goddessIntroLabel()->text(), "新的课堂");
    EXPECT_EQ(digits(*cell), "0959");
    EXPECT_TRUE(cell->isCounting());
    tick(1);
    EXPECT_EQ(digits(*cell), "0958");
}

}  // namespace
