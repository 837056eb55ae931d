/*
 * Runs the list screen against scripted server replies and checks both what it shows and which
 * requests it sent. A test signs in, scripts a list page and calls openList, which scripts the
 * categories and pushes the screen. Replies have to be scripted before the action that asks for
 * them, and settle() comes before checks that depend on a reply.
 */
#include "feeds/OmnibusListVC.h"

#include <gtest/gtest.h>

#include "feeds/FeedsTest.h"
#include "feeds/OmnibusDetailVC.h"
#include "feeds/OmnibusModel.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "ui/CommonModelItem.h"
#include "ui/FormTextCollectionView.h"
#include "ui/TNListModel.h"
#include "ui/TitleView.h"

namespace {

constexpr const char* kListPath = OmnibusListVC::kPath;
constexpr const char* kKinds =
    R"({"errCode": 200, "data": {"list": [{"id": "1", "name": "通勤"}, {"id": "2", "name": "约会"}]}})";

// Builds a page with a single omnibus, whose jid tells the tests which reply ended up in the list.
// The photo address is on the local machine, so no outside server is contacted.
std::string listPage(const std::string& jid, const std::string& next = "0") {
    return R"({"errCode": 200, "data": {"nextpage": ")" + next + R"(", "list": [{"jid": ")" + jid +
           R"(", "photo": "http://127.0.0.1:9/o.jpg", "tag": ["通勤", "衬衫"]}]}})";
}

// Stands in for the screen behind the cart and records each omnibus handed over, so a test can
// check both how many came and which.
class Recommendation : public GoodsShoppingCartDelegate {
public:
    bool implementsSubmitOmnibus() const override { return true; }
    void GoodsShoppingCartSubmitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) override {
        omnibuses.push_back(omnibus);
    }
    std::vector<std::shared_ptr<OmnibusModel>> omnibuses;
};

class OmnibusListVCTest : public feeds_test::ScreenTest {
protected:
    // Pushing the screen asks for the categories and then for the first list page, so the caller
    // must have scripted kListPath already.
    std::shared_ptr<OmnibusListVC> openList(const std::string& kinds) {
        service.reply("GET", OmnibusListVC::kCategoryPath, kinds);
        auto list = sys::ViewController::make<OmnibusListVC>();
        list->setCart(cart);
        navigator->pushViewController(list, false);
        settle();
        return list;
    }
    // Lists the "tags" of the list requests in the order sent. A request without the parameter
    // shows as "?", which keeps it apart from one sent with empty tags.
    std::vector<std::string> sentTags() const {
        std::vector<std::string> tags;
        for (const auto& request : service.requests("GET", kListPath))
            tags.push_back(request.queryValue("tags").value_or("?"));
        return tags;
    }

    std::shared_ptr<GoodsShoppingCart> cart = std::make_shared<GoodsShoppingCart>();
};

TEST_F(OmnibusListVCTest, TheFirstCategoryIsChosenAtOnceAndTagsAddAndRemove) {
    signIn(0);
    service.reply("GET", kListPath, listPage("7", "3"));
    const auto list = openList(kKinds);
    EXPECT_EQ(list->titleView()->titleLabel()->text(), "通勤");
    EXPECT_EQ(list->searchArray(), (std::vector<std::string>{"通勤"}));
    EXPECT_EQ(list->searchTagsView()->tagsArray(), list->searchArray());
    // Choosing the category and refreshView both ask for the first page, yet a single request may
    // go out.
    EXPECT_EQ(sentTags(), (std::vector<std::string>{"通勤"})) << "one first page";
    EXPECT_EQ(sent("GET", kListPath, "nextpage"), "");

    service.reply("GET", kListPath, listPage("8"));
    list->requestData(1);
    settle();
    EXPECT_EQ(sent("GET", kListPath, "nextpage", 1), "3");

    // 通勤 is already in searchArray, so the count stays at two: the first page and the following
    // one.
    list->omnibusCellSelectTag("通勤");
    EXPECT_EQ(sentTags().size(), 2u) << "a chosen tag changes nothing";
    // Scrolled away from the top first, so that the reset to 0 by the tag change can be seen.
    list->tableView()->setContentOffset({0, 200});
    list->omnibusCellSelectTag("衬衫");
    EXPECT_EQ(list->tableView()->contentOffset().y, 0);
    settle();
    list->CircleTagsViewSelectedTag("通勤");
    settle();
    list->CircleTagsViewSelectedTag("衬衫");
    settle();
    // In order: first page, following page, 衬衫 added, 通勤 removed, 衬衫 removed. The last request
    // carries empty tags.
    EXPECT_EQ(sentTags(), (std::vector<std::string>{"通勤", "通勤", "通勤,衬衫", "衬衫", ""}));

    // A choice in the panel replaces the tags, so 约会 stands alone.
    list->categoryView()->setSelModel(list->categoryArray()[1]);
    settle();
    EXPECT_EQ(list->searchArray(), (std::vector<std::string>{"约会"}));
    EXPECT_EQ(list->titleView()->titleLabel()->text(), "约会");
}

TEST_F(OmnibusListVCTest, ATagChangeSupersedesThePageOnItsWay) {
    signIn(0);
    service.reply("GET", kListPath, listPage("7"));
    // The failed category reply leaves no categories, hence the fixed title and a first page
    // without tags.
    const auto list = openList(R"({"errCode": 500, "errMsg": "忙"})");
    EXPECT_EQ(list->titleView()->titleLabel()->text(), OmnibusListVC::kTitle);
    list->titleView()->block()(false);
    EXPECT_FALSE(list->categoryView()->show()) << "no categories, no panel";

    service.reply("GET", kListPath, listPage("8"));
    // This load is still pending when the tag is added, as settle() has not run in between. Page 8
    // belongs to the old tags and must not replace or join page 9.
    list->requestData(0);
    service.reply("GET", kListPath, listPage("9"));
    list->omnibusCellSelectTag("衬衫");
    settle();
    const auto& items = list->tableViewModel()->modelItemArray();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<OmnibusModel>(items[0])->jid(), "9")
        << "the page of the tags shown";
}

TEST_F(OmnibusListVCTest, TheAdviceButtonHandsTheRowsOmnibusToTheCartAndARowOpensItsDetail) {
    signIn(0);
    service.reply("GET", kListPath, listPage("7"));
    const auto list = openList(kKinds);
    auto listener = std::make_shared<Recommendation>();
    cart->setDelegate(listener);
    const auto row = std::dynamic_pointer_cast<OmnibusCell>(
        list->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tagsCloud()->tagsArray(), (std::vector<std::string>{"通勤", "衬衫"}));
    row->adviceButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(listener->omnibuses.size(), 1u);
    // Compares pointers: the cart receives the very model object of the row, not a copy.
    EXPECT_EQ(listener->omnibuses[0], list->tableViewModel()->modelItemArray()[0]);
    EXPECT_EQ(OmnibusCell::cellHeight(nullptr, 320), 370);

    list->didSelectRowAtIndexPath(*list->tableView(), sys::IndexPath::forRow(0, 0));
    const auto detail = std::dynamic_pointer_cast<OmnibusDetailVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->jid(), "7");
}

}  // namespace
