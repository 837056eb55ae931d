#include "homes/GoddessProfileItemView.h"

#include <gtest/gtest.h>

#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/HomesTest.h"
#include "homes/ProductItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"

namespace {

class GoddessProfileItemViewTest : public HomesTest {
protected:
    std::shared_ptr<GoddessProfileItemView> tile(std::shared_ptr<ProductItem> show) {
        auto view = sys::View::make<GoddessProfileItemView>(sys::Rect{0, 0, 145, 295});
        view->setProductItem(std::move(show));
        return view;
    }
};

TEST_F(GoddessProfileItemViewTest, ALikeChangesTheMarkAndCountOnlyWhenTheServiceTookIt) {
    struct Case {
        bool liked;
        const char* count;
        bool ok;
        bool likedAfter;
        const char* countAfter;
    };
    for (const Case& c : {Case{false, "-2", true, true, "1"}, Case{true, "0", true, false, "0"},
                          Case{true, "5", true, false, "4"}, Case{false, "5", false, false, "5"}}) {
        const char* reply = c.ok ? R"({"errCode": 200})" : R"({"errCode": 500, "errMsg": "忙"})";
        service.reply("GET", RequestManagerOfCollection::kAddPath, reply);
        service.reply("GET", RequestManagerOfCollection::kDeletePath, reply);
        auto show = std::make_shared<ProductItem>();
        show->gid = "30007";
        show->isFav = c.liked;
        show->favCount = c.count;
        const auto view = tile(show);
        view->onClickFav();
        view->onClickFav();  // a second tap while the first is on its way is ignored
        settle();
        EXPECT_EQ(show->isFav, c.likedAfter) << c.count;
        EXPECT_EQ(view->favCountLabel()->text(), c.countAfter);
    }
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 2u);
    EXPECT_EQ(
        service.requests("GET", RequestManagerOfCollection::kAddPath).front().queryValue("type"),
        "1");
}

TEST_F(GoddessProfileItemViewTest, TheTextCommentWinsOverTheVoice) {
    struct Case {
        const char* comment;
        const char* voice;
        bool commentShown;
        bool voiceShown;
    };
    for (const Case& c : {Case{"好看", "http://v/1.amr", true, false},
                          Case{"", "http://v/1.amr", false, true}, Case{"", "", false, false}}) {
        auto show = std::make_shared<ProductItem>();
        show->comment = c.comment;
        show->voiceUrl = c.voice;
        const auto view = tile(show);
        EXPECT_EQ(!view->commentLabel()->isHidden(), c.commentShown);
        EXPECT_EQ(!view->voiceButton()->isHidden(), c.voiceShown);
        EXPECT_EQ(!view->voiceAnimation()->isHidden(), c.voiceShown);
    }
}

}  // namespace
