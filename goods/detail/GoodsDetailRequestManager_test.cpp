/*
 * Drives the detail request managers against a scripted service and checks what they send, what
 * they hand back and in which order notifications and callbacks come. Typically a test sets a
 * reply for a method and path, starts a request and calls settle before it looks at the results,
 * since the callbacks write into the test's own locals by reference. Observers and callbacks
 * append to one shared events list, so a single comparison covers both the presence and the order
 * of events.
 */
#include "goods/detail/GoodsDetailRequestManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/UserCenter.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatRM.h"
#include "goods/detail/GoodsDetailOfChatRMDelegate.h"
#include "goods/detail/GoodsDetailOfGoodsRM.h"
#include "goods/detail/GoodsDetailOfNineCellRM.h"
#include "goods/detail/GoodsDetailOfOmnibusRM.h"
#include "goods/detail/GoodsDetailOfSceneRM.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr const char* kOk = R"({"errCode":200,"errMsg":"","data":{}})";
constexpr const char* kRefused = R"({"errCode":500,"errMsg":"已下架"})";
// Two adjacent literals form one text. The first entry has a user and is liked, the second has
// neither "uid" nor a like, and both carry a goods id, so the scene filter keeps them.
constexpr const char* kEntries =
    R"({"errCode":200,"data":{"list":[{"sid":"s1","uid":"7","nickname":"小雅","gid":"g1",)"
    R"("size":"M","fav":"1"},{"sid":"s2","gid":"g2","fav":"0"}]}})";

std::shared_ptr<GoodsItem> goodsWithGid(const std::string& gid) {
    auto goods = std::make_shared<GoodsItem>();
    goods->setGid(gid);
    return goods;
}

class GoodsDetailRequestManagerTest : public GoodsCatalogueTest {
protected:
    // The events in the order they happened: notifications and callbacks.
    void record(const char* name) {
        // A note without a "gid" is recorded with nothing after the colon, as in
        // "NOTI_DRESSROOM_NEW:".
        sys::NotificationCenter::defaultCenter().addObserver(
            token, name, [this, name](const sys::Notification& note) {
                events.push_back(std::string(name) + ":" + note.userInfo["gid"].asString());
            });
    }
    // The collection requests can post NOTI_DRESSROOM_NEW for a user of gender 1 but not for the
    // fixture's default user, so tests that expect it call this or sign in with gender 1.
    void becomeMan() {
        auto man = UserCenter::sharedInstance().currentUserInfo();
        man->setGender(1);
        UserCenter::sharedInstance().saveCurrentUser(man);
    }
    std::shared_ptr<int> token = std::make_shared<int>();
    std::vector<std::string> events;
};

// Runs one reply through six managers and compares the query each one sent.
TEST_F(GoodsDetailRequestManagerTest, MembersAskTheirPathsWithTheirParameters) {
    struct Case {
        std::shared_ptr<GoodsDetailRequestManager> manager;
        std::string path;
        std::vector<std::pair<std::string, std::string>> params;  // name, value
        // Names that must be missing from the query, which is not the same as being sent empty.
        std::vector<std::string> absent;
    };
    auto goods = std::make_shared<GoodsDetailOfGoodsRM>();
    goods->setGid("g1");
    goods->setGoddessID("7");
    // Left without a goods id, so it must send neither "gid" nor "goddess_uid" and still get its
    // list.
    auto noGoods = std::make_shared<GoodsDetailOfGoodsRM>();
    auto scenes = std::make_shared<GoodsDetailOfSceneRM>();
    scenes->setSid("s1");
    scenes->setShowAllScene(true);
    auto omnibus = std::make_shared<GoodsDetailOfOmnibusRM>();
    omnibus->setJid("j1");
    auto nine = std::make_shared<GoodsDetailOfNineCellRM>();
    nine->setFid("f1");
    nine->setGid("g3");
    auto chat = std::make_shared<GoodsDetailOfChatRM>();
    chat->setGids("g1,g2");
    chat->setGoddessUid("7");
    // Paths are given as the service receives them: "api/goods/scene_list" of the goods manager
    // arrives with a leading slash. The omnibus manager has no goods id, and its "gid" is expected
    // to be sent empty.
    const std::vector<Case> cases = {
        {goods,
         "/api/goods/scene_list",
         {{"gid", "g1"}, {"goddess_uid", "7"}, {"token", kToken}},
         {}},
        {noGoods, "/api/goods/scene_list", {}, {"gid", "goddess_uid"}},
        {scenes, "/api/goods/scene_list", {{"sid", "s1"}}, {}},
        {omnibus, "/api/goods/get_goods", {{"jid", "j1"}, {"gid", ""}}, {}},
        {nine, "/api/goods/feed_list", {{"fid", "f1"}, {"gid", "g3"}}, {}},
        {chat,
         "/api/goods/goods_like_sortns",
         {{"uid", "7"}, {"uuid", "2001"}, {"gids", "g1,g2"}},
         {}},
    };
    for (const Case& c : cases) {
        service.reply("GET", c.path, kEntries);
        std::optional<RequestManager::Entries> got;
        c.manager->requestDataWithCompletionBlock(
            [&](bool success, const RequestManager::Entries& list, std::optional<sys::Error>) {
                EXPECT_TRUE(success);
                got = list;
            });
        settle();
        ASSERT_TRUE(got) << c.path;
        ASSERT_EQ(got->size(), 2u);
        EXPECT_EQ((*got)[0]->goods()->gid(), "g1");
        EXPECT_EQ((*got)[0]->user()->userID(), "7");
        EXPECT_TRUE((*got)[0]->isFav());
        EXPECT_FALSE((*got)[1]->isFav());
        // Three cases use "/api/goods/scene_list", so the newest request is the one this case
        // sent.
        const auto sent = service.requests("GET", c.path).back();
        for (const auto& [name, value] : c.params) EXPECT_EQ(sent.queryValue(name), value) << name;
        for (const auto& name : c.absent) EXPECT_FALSE(sent.queryValue(name)) << name;
    }
}

// showAllScene is left false, which picks the single-scene path; "data" has no "list" and becomes
// one entry.
TEST_F(GoodsDetailRequestManagerTest, OneSceneIsTheReplysDataItself) {
    service.reply("GET", "/api/home/get_scene_one",
                  R"({"errCode":200,"data":{"sid":"s9","gid":"g9"}})");
    auto scene = std::make_shared<GoodsDetailOfSceneRM>();
    scene->setSid("s9");
    RequestManager::Entries got;
    scene->requestDataWithCompletionBlock(
        [&](bool, const RequestManager::Entries& list, std::optional<sys::Error>) { got = list; });
    settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->sid(), "s9");
    EXPECT_EQ(got[0]->goods()->gid(), "g9");
}

// Of the three listed entries one has a goods id, one has none and one has an empty one, so "g1"
// is left. The single scene without an id leaves an empty list, still delivered to the callback.
TEST_F(GoodsDetailRequestManagerTest, ASceneEntryWithoutAGoodsIdIsDropped) {
    struct Case {
        bool all;
        std::string path, reply;
        std::vector<std::string> gids;
    };
    const std::vector<Case> cases{
        {true,
         "/api/goods/scene_list",
         R"({"errCode":200,"data":{"list":[{"sid":"1","gid":"g1"},{"sid":"2"},{"sid":"3","gid":""}]}})",
         {"g1"}},
        {false, "/api/home/get_scene_one", R"({"errCode":200,"data":{"sid":"9"}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        service.reply("GET", c.path, c.reply);
        auto scene = std::make_shared<GoodsDetailOfSceneRM>();
        scene->setSid("9");
        scene->setShowAllScene(c.all);
        // The placeholder tells an empty list from no answer: the second case expects no gids,
        // which would also match if the callback never ran.
        std::vector<std::string> got{"(no answer)"};
        scene->requestDataWithCompletionBlock(
            [&](bool, const RequestManager::Entries& list, std::optional<sys::Error>) {
                got.clear();
                for (const auto& entry : list) got.push_back(entry->goods()->gid());
            });
        settle();
        EXPECT_EQ(got, c.gids);
    }
}

// The base manager's requestUrl is empty, so the block runs inside the call and no settle is
// needed.
TEST_F(GoodsDetailRequestManagerTest, NoPathIsAnInvalidLinkWithoutARequest) {
    std::optional<sys::Error> error;
    bool called = false;
    auto manager = std::make_shared<GoodsDetailRequestManager>();
    manager->requestDataWithCompletionBlock(
        [&](bool success, const RequestManager::Entries& list, std::optional<sys::Error> e) {
            called = true;
            EXPECT_FALSE(success);
            EXPECT_TRUE(list.empty());
            error = e;
        });
    ASSERT_TRUE(called);
    EXPECT_EQ(error, (sys::Error{"无效的链接", 1000}));
    EXPECT_EQ(service.requestCount(), 0u);

    // Reset so that the last check depends on the second manager, whose plain base class fails
    // without an error.
    called = false;
    auto base = std::make_shared<RequestManager>();
    base->requestDataWithCompletionBlock(
        [&](bool success, const RequestManager::Entries&, std::optional<sys::Error> e) {
            called = true;
            EXPECT_FALSE(success);
            EXPECT_FALSE(e);
        });
    EXPECT_TRUE(called);
}

TEST_F(GoodsDetailRequestManagerTest, AFailedListGivesTheEnginesError) {
    service.reply("GET", "/api/goods/get_goods", kRefused);
    auto omnibus = std::make_shared<GoodsDetailOfOmnibusRM>();
    omnibus->setJid("j1");
    std::optional<sys::Error> error;
    omnibus->requestDataWithCompletionBlock(
        [&](bool success, const RequestManager::Entries&, std::optional<sys::Error> e) {
            EXPECT_FALSE(success);
            error = e;
        });
    settle();
    EXPECT_EQ(error, (sys::Error{"已下架", 500}));
}

// The order is the point: likeResult posts the collection notice first, then runs the block, and
// the fitting-room notice follows after that block has returned.
TEST_F(GoodsDetailRequestManagerTest, AMansLikeNotifiesThenCallsBackThenTellsTheFittingRoom) {
    becomeMan();
    record(NOTI_GOODS_COLLECTION_ADD);
    record(NOTI_DRESSROOM_NEW);
    service.reply("GET", RequestManagerOfCollection::kAddPath, kOk);
    auto manager = std::make_shared<GoodsDetailOfGoodsRM>();
    manager->setSourceType("1");
    manager->setSourceID("s1");
    manager->requestForFavGoods(goodsWithGid("g1"), "7", [&](bool success) {
        events.push_back(success ? "callback:YES" : "callback:NO");
    });
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"NOTI_GOODS_COLLECTION_ADD:g1", "callback:YES",
                                                "NOTI_DRESSROOM_NEW:"}));
    // The goddess id travels as "uid", and the source type and id set on the manager as "type" and
    // "detailid".
    const auto sent = service.requests("GET", RequestManagerOfCollection::kAddPath).at(0);
    EXPECT_EQ(sent.queryValue("gid"), "g1");
    EXPECT_EQ(sent.queryValue("uid"), "7");
    EXPECT_EQ(sent.queryValue("type"), "1");
    EXPECT_EQ(sent.queryValue("detailid"), "s1");
}

// A like answered after the session that sent it ended tells no list, no fitting room and no
// screen of whoever is signed in now.
TEST_F(GoodsDetailRequestManagerTest, ALikeOfAnEndedSessionTellsNobody) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<std::string> events;
    };
    // The first case is the control: with the same held reply and no change of session the three
    // events do arrive, so the empty lists of the others come from the ended session.
    const Case cases[] = {
        {"nothing", [] {}, {"NOTI_GOODS_COLLECTION_ADD:g1", "callback:YES", "NOTI_DRESSROOM_NEW:"}},
        {"logout before the reply", [] { UserCenter::sharedInstance().logout(); }, {}},
        {"another man signed in before the reply",
         [] {
             UserCenter::sharedInstance().logout();
             signIn("1002", "周原", 1);
         },
         {}},
    };
    record(NOTI_GOODS_COLLECTION_ADD);
    record(NOTI_DRESSROOM_NEW);
    service.reply("GET", RequestManagerOfCollection::kAddPath, kOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh session of a man, since the one before may have logged out or
        // signed in someone else.
        signIn("1001", "林默", 1);
        events.clear();
        // Holding the reply leaves a gap between sending and answering in which the session can
        // end.
        service.hold("GET", RequestManagerOfCollection::kAddPath);
        auto manager = std::make_shared<GoodsDetailOfGoodsRM>();
        manager->requestForFavGoods(goodsWithGid("g1"), "7", [&](bool success) {
            events.push_back(success ? "callback:YES" : "callback:NO");
        });
        // The request has to reach the service before the session changes; otherwise the session
        // could end before the like was sent.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", RequestManagerOfCollection::kAddPath) == 1; }));
        c.meanwhile();
        service.release("GET", RequestManagerOfCollection::kAddPath);
        settle();
        EXPECT_EQ(events, c.events);
    }
}

// becomeMan is not called, so NOTI_DRESSROOM_NEW is observed only to show that it stays away.
TEST_F(GoodsDetailRequestManagerTest, AGoddessesUnlikeAndAFailedLike) {
    record(NOTI_GOODS_COLLECTION_ADD);
    record(NOTI_GOODS_COLLECTION_DELETE);
    record(NOTI_DRESSROOM_NEW);
    service.reply("GET", RequestManagerOfCollection::kDeletePath, kOk);
    auto manager = std::make_shared<GoodsDetailOfNineCellRM>();
    manager->requestForCancleFavGoods(goodsWithGid("g2"), "7", [&](bool success) {
        events.push_back(success ? "callback:YES" : "callback:NO");
    });
    settle();
    EXPECT_EQ(events,
              (std::vector<std::string>{"NOTI_GOODS_COLLECTION_DELETE:g2", "callback:YES"}));
    // requestForCancleFavGoods takes a goddess id but does not pass it on, so "7" must not appear
    // as "uid".
    EXPECT_FALSE(
        service.requests("GET", RequestManagerOfCollection::kDeletePath).at(0).queryValue("uid"));

    // Dropping the unlike's events leaves the refused like alone in the list: no notice, because
    // likeResult posts on success only.
    events.clear();
    service.reply("GET", RequestManagerOfCollection::kAddPath, kRefused);
    manager->requestForFavGoods(goodsWithGid("g2"), "7", [&](bool success) {
        events.push_back(success ? "callback:YES" : "callback:NO");
    });
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"callback:NO"}));
}

// Writes the delegate calls into the test's list; events must point to it before the first answer,
// as both methods write through it.
struct ChatListener : GoodsDetailOfChatRMDelegate {
    std::vector<std::string>* events = nullptr;
    void addGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) override {
        events->push_back("add:" + goods->gid());
    }
    void removeGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) override {
        events->push_back("remove:" + goods->gid());
    }
};

// The chat manager replaces both like requests: one POST path serves like and unlike, told apart
// by "islike", and the delegate hears the result before the callback. The collection notice is
// observed to show that it is not posted.
TEST_F(GoodsDetailRequestManagerTest, ChatPicksAreLikedByTheirOwnRequest) {
    record(NOTI_GOODS_COLLECTION_ADD);
    service.reply("POST", "/api/goods/goods_like", kOk);
    auto listener = std::make_shared<ChatListener>();
    listener->events = &events;
    auto chat = std::make_shared<GoodsDetailOfChatRM>();
    chat->setDelegate(listener);
    chat->requestForFavGoods(goodsWithGid("g1"), "7", [&](bool ok) {
        events.push_back(ok ? "callback:YES" : "callback:NO");
    });
    settle();
    chat->requestForCancleFavGoods(goodsWithGid("g2"), "7", [&](bool ok) {
        events.push_back(ok ? "callback:YES" : "callback:NO");
    });
    settle();
    EXPECT_EQ(events,
              (std::vector<std::string>{"add:g1", "callback:YES", "remove:g2", "callback:YES"}));
    const auto sent = service.requests("POST", "/api/goods/goods_like");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].formValue("islike"), "1");
    EXPECT_EQ(sent[0].formValue("uid"), "7");
    EXPECT_EQ(sent[0].formValue("token"), kToken);
    EXPECT_EQ(sent[1].formValue("islike"), "0");
    EXPECT_EQ(sent[1].formValue("gid"), "g2");
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 0u);
}

// Calls the collection requests directly. "g1,g2,g3" passes as one text, and the adds to the
// collection and to the fitting room both arrive at kAddPath.
TEST_F(GoodsDetailRequestManagerTest, CollectionRequestsSendEveryArgumentAsText) {
    record(NOTI_DRESSROOM_NEW);
    service.reply("GET", RequestManagerOfCollection::kAddPath, kOk);
    service.reply("GET", RequestManagerOfCollection::kDeletePath, kOk);
    int answers = 0;
    // Only successful answers count, so 4 means that each of the first four requests succeeded.
    auto count = [&](bool ok, std::optional<sys::Error>) { answers += ok ? 1 : 0; };
    RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID("g1,g2,g3", "", "", "",
                                                                          count);
    RequestManagerOfCollection::requestForAddGoodsToDressroomWithGoodsID("g1,g2,g3", "f1", count);
    RequestManagerOfCollection::requestForDeleteGoodsOfOmnibusWithOmnibusID("j1", count);
    RequestManagerOfCollection::requestForDeleteGoodsOfDressroomWithGoodsID("g4", "f1", count);
    settle();
    EXPECT_EQ(answers, 4);
    const auto added = service.requests("GET", RequestManagerOfCollection::kAddPath);
    ASSERT_EQ(added.size(), 2u);
    for (const auto& sent : added) EXPECT_EQ(sent.queryValue("gid"), "g1,g2,g3");
    EXPECT_TRUE(events.empty()) << "a goddess's collect and fitting-room changes post nothing";

    becomeMan();
    // Two adds by a man produce a single fitting-room notice in a list the calls above left empty.
    RequestManagerOfCollection::requestForAddOmnibus("j2", count);
    RequestManagerOfCollection::requestForAddGoodsToDressroomWithGoodsID("g5", "f1", count);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"NOTI_DRESSROOM_NEW:"}));
}

}  // namespace
