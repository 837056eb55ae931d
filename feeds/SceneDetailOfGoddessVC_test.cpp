#include "feeds/SceneDetailOfGoddessVC.h"

#include <gtest/gtest.h>

#include "feeds/FeedsNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "summon/voice/RecordPlayView.h"

namespace {

using Path = RequestManagerOfCollection;

// An entry of goddess `uid`; the goods has a purchase link unless `buyable` is false.
std::string entry(int sid, const std::string& uid, const std::string& count = "3",
                  const std::string& extra = "") {
    const std::string n = std::to_string(sid);
    return R"({"sid": ")" + n + R"(", "gid": "g)" + n + R"(", "title": "T)" + n +
           R"(", "price": "79.00", "point": "7", "img": "http://127.0.0.1:9/)" + n +
           R"(.jpg", "open_iid": "X", "info": "text )" + n + R"(", "uid": ")" + uid +
           R"(", "sex": "0", "count": ")" + count + R"(")" + extra + "}";
}

std::string reply(const std::string& entries) {
    return R"({"errCode": 200, "data": {"list": [)" + entries + "]}}";
}

class SceneDetailTest : public feeds_test::ScreenTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        sys::PhotoLibrary::shared().resetForTesting();
    }
    std::shared_ptr<SceneDetailOfGoddessVC> open(
        const std::string& body, const std::function<void(SceneDetailOfGoddessVC&)>& set) {
        service.reply("GET", SceneDetailOfGoddessVC::kPath, body);
        auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
        set(*detail);
        navigator->pushViewController(detail, false);
        settle();
        return detail;
    }
    std::shared_ptr<SceneDetailOfGoddessVC> openScene(const std::string& body) {
        return open(body, [](SceneDetailOfGoddessVC& d) { d.setSid("1"); });
    }
    std::shared_ptr<sys::AlertView> alert() {
        loop().runUntilIdle();
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts[0] : nullptr;
    }
};

TEST_F(SceneDetailTest, TheOpenerDecidesWhatIsAskedFor) {
    struct Case {
        std::function<void(SceneDetailOfGoddessVC&)> set;
        std::vector<std::pair<std::string, std::string>> sent;
    };
    const Case cases[] = {
        {[](auto& d) { d.setSid("9"), d.setFid("4"), d.setGid("g"); }, {{"sid", "9"}}},
        {[](auto& d) { d.setFid("4"), d.setGid("g"); }, {{"gid", "g"}, {"fid", "4"}}},
        {[](auto& d) { d.setJid("5"), d.setGid("g"); }, {{"gid", "g"}, {"jid", "5"}}},
    };
    for (const Case& c : cases) {
        const std::size_t before = service.requests("GET", SceneDetailOfGoddessVC::kPath).size();
        open(reply(entry(1, kGoddessID)), c.set);
        const auto request = service.requests("GET", SceneDetailOfGoddessVC::kPath).at(before);
        for (const char* key : {"sid", "gid", "fid", "jid"}) {
            std::optional<std::string> expected;
            for (const auto& [name, value] : c.sent) {
                if (name == key) expected = value;
            }
            EXPECT_EQ(request.queryValue(key), expected) << key;
        }
    }
}

TEST_F(SceneDetailTest, AnEntryShowsItsGoodsAndComment) {
    auto detail = openScene(
        reply(entry(1, "2002", "3", R"(, "voice": "http://127.0.0.1:9/v.amr", "timespan": "0")") +
              "," + entry(2, "2002", "4", R"(, "voice": "http://127.0.0.1:9/v.amr", "timespan": "8",
                                  "status": "1", "msg": "去看看")") +
              "," + R"({"sid": "3", "gid": "g3", "uid": "2002"})"));
    EXPECT_EQ(detail->navTitleLabel()->text(), "NO.1");
    EXPECT_EQ(detail->titleLabel()->text(), "T1");
    EXPECT_EQ(detail->priceLabel()->text(), "￥79.00");
    EXPECT_EQ(detail->pointLabel()->text(), "积分：7");
    EXPECT_TRUE(detail->soldOutIV()->isHidden());
    EXPECT_FALSE(detail->detailLabel()->isHidden()) << "a voice of no length shows the text";
    EXPECT_EQ(detail->detailLabel()->text(), "text 1");
    EXPECT_TRUE(detail->moreButton()->isHidden());
    EXPECT_TRUE(detail->delButton()->isHidden()) << "not her own scene";

    detail->pushToNextItemAnimation(false);
    EXPECT_EQ(detail->navTitleLabel()->text(), "NO.2");
    EXPECT_FALSE(detail->soldOutIV()->isHidden()) << "off the shelf";
    EXPECT_EQ(detail->buyButton()->title(), "去看看");
    EXPECT_FALSE(detail->playView()->isHidden());
    EXPECT_TRUE(detail->detailLabel()->isHidden());
    EXPECT_EQ(detail->playView()->filepath(), "http://127.0.0.1:9/v.amr");
    EXPECT_FALSE(detail->moreButton()->isHidden());

    detail->pushToNextItemAnimation(true);
    EXPECT_FALSE(detail->soldOutIV()->isHidden()) << "no open id and no link";
    EXPECT_EQ(detail->priceLabel()->text(), "￥");
}

TEST_F(SceneDetailTest, BrowsingStopsAtBothEnds) {
    auto single = openScene(reply(entry(1, "2002")));
    single->pushToNextItemAnimation(true);
    single->backToPrevItem();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(single->currentIndex(), 0);

    auto detail = openScene(reply(entry(1, "2002") + "," + entry(2, "2002")));
    detail->pushToNextItemAnimation(true);
    EXPECT_EQ(detail->currentIndex(), 1);
    EXPECT_FALSE(detail->view()->isUserInteractionEnabled()) << "sliding";
    clock().advance(SceneDetailOfGoddessVC::kSlideDuration);
    loop().runUntilIdle();
    EXPECT_TRUE(detail->view()->isUserInteractionEnabled());
    detail->pushToNextItemAnimation(true);
    EXPECT_EQ(toasts(), std::vector<std::string>{"到最后咯！"});
    detail->backToPrevItem();
    EXPECT_EQ(detail->currentIndex(), 1) << "the previous entry shows a moment later";
    clock().advance(SceneDetailOfGoddessVC::kBackDelay);
    loop().runUntilIdle();
    EXPECT_EQ(detail->currentIndex(), 0);
    EXPECT_EQ(detail->titleLabel()->text(), "T1");
}

TEST_F(SceneDetailTest, LikesNameWhereTheyCameFrom) {
    struct Case {
        std::function<void(SceneDetailOfGoddessVC&)> set;
        std::string type;
        std::string source;
    };
    const Case cases[] = {
        {[](auto& d) { d.setSid("1"); }, "1", "1"},
        {[](auto& d) { d.setFid("4"), d.setGid("g1"); }, "5", "4"},
        {[](auto& d) { d.setJid("5"), d.setGid("g1"); }, "7", "5"},
    };
    service.reply("GET", Path::kAddPath, R"({"errCode": 200})");
    std::size_t index = 0;
    for (const Case& c : cases) {
        auto detail = open(reply(entry(1, "2002")), c.set);
        detail->onClickFav();
        settle();
        EXPECT_EQ(sent("GET", Path::kAddPath, "gid", index), "g1");
        EXPECT_EQ(sent("GET", Path::kAddPath, "uid", index), "");
        EXPECT_EQ(sent("GET", Path::kAddPath, "type", index), c.type);
        EXPECT_EQ(sent("GET", Path::kAddPath, "detailid", index), c.source);
        ++index;
    }
}

TEST_F(SceneDetailTest, ALikeCountsOnceAndAnUnlikeNeverBelowZero) {
    auto detail =
        openScene(reply(entry(1, "2002", "3") + "," + entry(2, "2002", "0", R"(, "fav": "1")")));
    std::vector<std::string> added;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_GOODS_COLLECTION_ADD,
        [&](const sys::Notification& n) { added.push_back(n.userInfo["gid"].asString()); });
    service.reply("GET", Path::kAddPath, R"({"errCode": 200})");
    service.hold("GET", Path::kAddPath);
    detail->favButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", Path::kAddPath) == 1; }));
    EXPECT_FALSE(detail->favButton()->isEnabled());
    detail->onClickFav();
    service.release("GET", Path::kAddPath);
    settle();
    EXPECT_EQ(service.requests("GET", Path::kAddPath).size(), 1u);
    EXPECT_TRUE(detail->currentItem()->isFav());
    EXPECT_EQ(detail->currentItem()->goods()->favCount(), "4");
    EXPECT_FALSE(detail->moreButton()->isHidden());
    EXPECT_EQ(detail->favButton()->image()->name(), "btn_circle_fav");
    EXPECT_EQ(added, std::vector<std::string>{"g1"});
    sys::NotificationCenter::defaultCenter().removeObserver(this);

    detail->pushToNextItemAnimation(false);
    service.reply("GET", Path::kDeletePath, R"({"errCode": 500, "errMsg": "稍后再试"})");
    detail->onClickFav();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"稍后再试"});
    EXPECT_TRUE(detail->currentItem()->isFav());
    service.reply("GET", Path::kDeletePath, R"({"errCode": 200})");
    detail->onClickFav();
    settle();
    EXPECT_FALSE(detail->currentItem()->isFav());
    EXPECT_EQ(detail->currentItem()->goods()->favCount(), "0");
    EXPECT_EQ(detail->favButton()->image()->name(), "btn_circle_unfav");
}

TEST_F(SceneDetailTest, HerOwnSceneCanBeDeletedWhateverCameBefore) {
    auto root = navigator->topViewController();
    auto detail = openScene(
        reply(entry(1, kGoddessID) + "," + entry(2, "2002") + "," + entry(3, kGoddessID)));
    EXPECT_FALSE(detail->delButton()->isHidden());
    detail->pushToNextItemAnimation(false);
    EXPECT_TRUE(detail->delButton()->isHidden());
    detail->pushToNextItemAnimation(false);
    EXPECT_FALSE(detail->delButton()->isHidden());
    EXPECT_GT(detail->delButton()->frame().size.width, 0);

    detail->onClickDelete();
    auto asked = alert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message(), "确认删除该商品？");
    asked->pressButtonWithTitle("取消");
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("GET", SceneDetailOfGoddessVC::kDeletePath).empty());

    service.reply("GET", SceneDetailOfGoddessVC::kDeletePath, R"({"errCode": 500, "errMsg": "x"})");
    detail->delButton()->sendActions(sys::ControlEvent::TouchUpInside);
    alert()->pressButtonWithTitle("确认删除");
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"删除失败，请重试"});
    EXPECT_EQ(navigator->topViewController(), detail);

    int changed = 0;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_SCENECHANGED, [&](const sys::Notification&) { ++changed; });
    service.reply("GET", SceneDetailOfGoddessVC::kDeletePath, R"({"errCode": 200})");
    detail->onClickDelete();
    alert()->pressButtonWithTitle("确认删除");
    settle();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(sent("GET", SceneDetailOfGoddessVC::kDeletePath, "sid", 1), "3");
    EXPECT_EQ(sent("GET", SceneDetailOfGoddessVC::kDeletePath, "token", 1), kToken);
    EXPECT_EQ(changed, 1);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), root);
}

TEST_F(SceneDetailTest, AfterASaveTheBackWayLeadsToTheRoot) {
    auto root = navigator->topViewController();
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    auto detail = open(reply(entry(1, kGoddessID)), [](auto& d) {
        d.setSid("1");
        d.setPopToRoot(true);
    });
    detail->navback();
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), root);
}

TEST_F(SceneDetailTest, SavingThePictureNeedsOne) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->imageView()->setImage(nullptr);
    detail->shareWithTag(106);
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存图片失败"});
    EXPECT_TRUE(sys::PhotoLibrary::shared().savedImages().empty());

    detail->imageView()->setImage(sys::Image::named("placeHolder_image_01"));
    detail->shareWithTag(106);
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    EXPECT_EQ(toasts().back(), "保存图片成功");
}

TEST_F(SceneDetailTest, ShareOpensOnePanelAtATime) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->onClickShare();
    const auto panel = detail->sharePanel();
    ASSERT_TRUE(panel);
    detail->onClickShare();
    EXPECT_EQ(detail->sharePanel(), panel);
}

}  // namespace
