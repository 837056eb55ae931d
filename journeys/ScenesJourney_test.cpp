// A goddess publishes from her home's pop-up: a nine-cell post whose goods she reorders by
// dragging, with red packets of points, and a scene with a comment that stops taking more past
// 60 characters.
// A man likes a scene on his home's scene feed, opens its goods and saves their picture.
#include <sstream>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class ScenesJourney : public JourneyTest {
protected:
    // From the picking hub as it opens: its catalogue choice, then every category.
    void openTheWholeCatalogueFromTheHub() {
        Person& me = person();
        ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
        me.settle();
        ASSERT_TRUE(me.tapImage("btn_dr_sel"));
        ASSERT_TRUE(me.waitForScreenShowing("GoodsChooseVC", "全部"));
        me.settle();
        ASSERT_TRUE(me.tapTextContaining("回到全部"));
        ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() >= 2; }));
        me.settle();
    }

    // Ticks goods of the catalogue's grid, scrolling on, until `count` are ticked; their
    // titles in the order ticked. Each tick shows green and in the bar's count before the next.
    std::vector<std::string> tickGoods(std::size_t count) {
        Person& me = person();
        std::vector<std::string> ticked;
        // A goods on screen whose title and tick show and that is not ticked yet.
        const auto nextUnticked = [&]() -> std::string {
            for (const auto& row : me.visibleRows()) {
                if (!me.findTextIn(row, "✓")) continue;
                const auto title = titleOf(row);
                if (!title.empty() && std::ranges::find(ticked, title) == ticked.end())
                    return title;
            }
            return {};
        };
        for (int scrolls = 0; ticked.size() < count && scrolls < 12;) {
            if (const std::string title = nextUnticked(); !title.empty()) {
                if (!tickTheGoods(title)) break;
                const std::string counted = std::to_string(ticked.size() + 1);
                if (!me.waitUntil([&] { return me.textOnTheLineOf("添加", counted) != nullptr; })) {
                    ADD_FAILURE() << "the bar never counted " << counted << ":\n"
                                  << Person::screenDump();
                    break;
                }
                ticked.push_back(title);
                continue;
            }
            // The grid loads its next page as it nears the end.
            me.drag({160, 420}, {160, 180});
            me.settle();
            ++scrolls;
            me.waitUntil([&] { return !nextUnticked().empty(); }, 15);
        }
        return ticked;
    }

    // A goods cell's title: the text that is not its price, its points or its tick.
    std::string titleOf(const sys::ViewPtr& row) {
        for (const auto& text : person().textsIn(row)) {
            if (text != "✓" && !text.starts_with("￥") && !text.starts_with("积分")) return text;
        }
        return {};
    }
};

TEST_F(ScenesJourney, AGoddessPublishesANineCellPostAndAScene) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The publish button's pop-up: a stylist may publish goods sets.
    ASSERT_TRUE(me.tapImage("button_add"));
    me.settle();
    Person::keepScreen("scenes_01_popup");
    ASSERT_TRUE(me.tapText("发布商品集"));
    ASSERT_TRUE(me.waitForScreen("NineCellPubVC"));
    // Her 120 points and the day's 5.
    ASSERT_TRUE(me.waitForText("(我的积分125)"));
    me.settle();
    Person::keepScreen("scenes_02_nine_empty");

    // Back asks before the post is given up; "确定" gives it up, and the pop-up opens it again.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForText("确认放弃当前页面操作？"));
    me.settle();
    Person::keepScreen("scenes_02_nine_leave");
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "最新"));
    me.settle();
    ASSERT_TRUE(me.tapImage("button_add"));
    me.settle();
    ASSERT_TRUE(me.tapText("发布商品集"));
    ASSERT_TRUE(me.waitForScreen("NineCellPubVC"));
    // Her 120 points and the day's 5.
    ASSERT_TRUE(me.waitForText("(我的积分125)"));
    me.settle();
    const auto firstCell = me.findImage("bg_ninecell_add");
    ASSERT_TRUE(firstCell);
    const sys::Rect cell0 = Person::screenFrame(*firstCell);

    // Nine goods ticked in the catalogue through the picking hub fill the grid.
    ASSERT_TRUE(me.tap(firstCell));
    openTheWholeCatalogueFromTheHub();
    ASSERT_FALSE(HasFatalFailure());
    const auto ticked = tickGoods(9);
    ASSERT_EQ(ticked.size(), 9u);
    Person::keepScreen("scenes_03_ticked");
    ASSERT_TRUE(me.textOnTheLineOf("添加", "9")) << "the bar counts the ticked goods";
    ASSERT_TRUE(me.tapText("添加"));
    ASSERT_TRUE(me.waitForScreenShowing("NineCellPubVC", "九宫格"));
    me.settle();
    Person::keepScreen("scenes_04_nine_full");
    EXPECT_FALSE(me.findImage("bg_ninecell_add")) << "every cell holds goods";

    // Back again, with nine goods placed: "取消" keeps her post as it is.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForText("确认放弃当前页面操作？"));
    me.settle();
    ASSERT_TRUE(me.tapText("取消"));
    me.settle();
    ASSERT_EQ(me.topScreenClass(), "NineCellPubVC");
    EXPECT_FALSE(me.findImage("bg_ninecell_add")) << "the nine goods stay";

    // A long press lifts the first goods; dragged over the second onto the third, it moves
    // there and the other two move forward.
    const double step = cell0.width() + (315 - 3 * cell0.width()) / 2;
    const sys::Point from{cell0.midX(), cell0.midY()};
    me.press(from);
    me.wait(1);
    for (int i = 1; i <= 12; ++i) me.move({from.x + 2 * step * i / 12, from.y});
    Person::keepScreen("scenes_05_dragging");
    me.release({from.x + 2 * step, from.y});
    me.settle();

    // Her comment and two red packets of 5 points, then publishing.
    ASSERT_TRUE(me.tapText("说说为什么挑这件"));
    me.settle();
    Person::keepScreen("scenes_06_typing");
    me.type("这九件都是今年春天的通勤好搭配");
    me.pressReturn();
    me.settle();
    ASSERT_TRUE(me.tapText("红包个数"));
    me.settle();
    // A drag of the screen puts the keyboard away; she taps the field again.
    ASSERT_TRUE(me.waitUntil([&] { return me.keyboardShows(); })) << Person::screenDump();
    me.drag({160, 200}, {160, 260});
    me.settle();
    EXPECT_TRUE(me.waitUntil([&] { return !me.keyboardShows(); }, 5))
        << "the drag put the keyboard away:\n"
        << Person::screenDump();
    ASSERT_TRUE(me.tapText("红包个数"));
    me.settle();
    me.type("2");
    me.pressReturn();
    me.settle();
    ASSERT_TRUE(me.tapText("每个红包积分"));
    me.settle();
    me.type("5");
    me.pressReturn();
    me.settle();
    Person::keepScreen("scenes_07_nine_ready");
    ASSERT_TRUE(me.tapText("发布"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "最新"));
    const std::string publishing = "nine-cell post published by user 2001";
    ASSERT_TRUE(waitForLogLine(publishing));
    const auto published = services().logLine(publishing);
    // The list's first two goods (30001, 30002) were ticked first; dragged past the second
    // onto the third cell, the first moved there and the two after it moved forward.
    const std::size_t start = published->find("goods ") + 6;
    const std::size_t end = published->find(", ", start);
    ASSERT_NE(end, std::string::npos) << *published;
    std::vector<std::string> grid;
    std::istringstream gids(published->substr(start, end - start));
    for (std::string gid; std::getline(gids, gid, ',');) grid.push_back(gid);
    ASSERT_EQ(grid.size(), 9u) << *published;
    EXPECT_EQ(grid[0], "30002") << *published;
    EXPECT_EQ(grid[2], "30001") << *published;
    EXPECT_NE(published->find(", 2 red packets of 5 points"), std::string::npos) << *published;
    me.settle();

    // A scene: one goods picked through the hub, and her comment.
    ASSERT_TRUE(me.tapImage("button_add"));
    me.settle();
    ASSERT_TRUE(me.tapText("发布单品"));
    openTheWholeCatalogueFromTheHub();
    ASSERT_FALSE(HasFatalFailure());
    Person::keepScreen("scenes_08_single");
    // Its tick picks it at once.
    ASSERT_TRUE(me.tapTextIn(me.firstVisibleRow(), "✓"));
    ASSERT_TRUE(me.waitForScreen("GoodsSceneManageVC"));
    ASSERT_TRUE(me.waitForText("纯棉圆领白色T恤"));
    me.settle();
    Person::keepScreen("scenes_09_editor");

    // Her comment on this goods: she adds to it, and a paste taking it past 60 characters still
    // goes in whole; past 60 it takes nothing more, and gives up one character at a time.
    const std::string earlier = "通勤百搭，面料很舒服";
    ASSERT_TRUE(me.tapText(earlier));
    me.settle();
    me.type("，配牛仔裤和小白鞋就很好看");
    const std::string comment = earlier + "，配牛仔裤和小白鞋就很好看";
    ASSERT_TRUE(me.waitForText(comment));
    const std::string paste =
        "再配一件浅色衬衫外套，早晚温差大的时候也不怕冷，通勤约会都合适，还能叠穿针织背心";
    me.type(paste);
    ASSERT_TRUE(me.waitForText(comment + paste)) << "a paste within 60 characters goes in";
    me.type("！");
    ASSERT_TRUE(me.waitForText("输入字数超过限制"));
    EXPECT_TRUE(me.shows(comment + paste)) << "the refused character leaves her text";
    // Each of these characters is three bytes long; she deletes the paste and one more.
    for (std::size_t i = 0; i <= paste.size() / 3; ++i) me.pressBackspace();
    ASSERT_TRUE(me.waitForText(comment.substr(0, comment.size() - 3)));
    me.type("看");
    me.settle();
    Person::keepScreen("scenes_10_editor_text");
    ASSERT_TRUE(me.tapText("确定"));

    // The new scene opens in its detail; back leads home.
    ASSERT_TRUE(me.waitForScreen("SceneDetailOfGoddessVC"));
    ASSERT_TRUE(me.waitForText(comment));
    ASSERT_TRUE(me.waitForText("NO.1"));
    ASSERT_TRUE(me.waitForText("删除")) << "her own scene";
    waitForLogLine("published by user 2001");
    me.settle();
    Person::keepScreen("scenes_11_detail");

    // She likes the goods: with her it has four likers she may see, and the more button lists
    // them: herself, 叶知秋, 沈曼 and her fan 林默 (周野, no fan of hers, keeps his likes to
    // himself and out of the count).
    ASSERT_TRUE(me.tapImage("btn_circle_unfav"));
    ASSERT_TRUE(me.waitForText("成功收藏到我的收藏夹"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_circle_fav") != nullptr; }));
    me.settle();
    Person::keepScreen("scenes_12_liked");
    ASSERT_TRUE(me.tapImage("btn_circle_more"));
    ASSERT_TRUE(me.waitForScreen("GoodsFavUserListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 4; }));
    me.settle();
    Person::keepScreen("scenes_13_likers");
    expectFirstRowBelowTheBar("the likers");
    EXPECT_TRUE(me.shows("苏小暖")) << "she is among them";
    EXPECT_TRUE(me.shows("林默")) << "her fan";
    EXPECT_FALSE(me.shows("周野")) << "another man's likes are his";
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("SceneDetailOfGoddessVC", "纯棉圆领白色T恤"));
    me.settle();

    // The share panel's last choice keeps the picture in her album.
    ASSERT_TRUE(me.tapImage("share_black"));
    me.settle();
    Person::keepScreen("scenes_14_share");
    ASSERT_TRUE(me.tapText("保存图片"));
    ASSERT_TRUE(me.waitForText("保存图片成功"));
    me.settle();

    // A tap on the picture opens its picture-and-text page over the screen; a tap closes it.
    me.tapAt({160, 280});
    ASSERT_TRUE(me.waitForTextContaining("女神搭配师推荐"));
    me.settle();
    Person::keepScreen("scenes_15_page");
    me.tapAt({160, 280});
    me.settle();

    // Back from the new scene leads home.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "最新"));
}

TEST_F(ScenesJourney, AManLikesASceneOpensItAndSavesItsPicture) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The scene feed is his home's second page: a goddess to a row, her scenes' pictures and
    // the first scene's comment, likes and like button.
    ASSERT_TRUE(me.tapText("drapolix"));
    me.settle();
    ASSERT_TRUE(me.waitForTextContaining("签名："));
    me.settle();
    Person::keepScreen("man_01_scene_feed");
    const std::string comment = "这件很显气质，约会穿刚好";
    const auto row = me.rowShowing(comment);
    ASSERT_TRUE(row);
    ASSERT_TRUE(me.findImageIn(row, "icon_fav_white")) << "he has not liked it yet";
    ASSERT_TRUE(me.findTextIn(row, "0")) << "nobody has";

    // He likes the first scene: the service records it and the row counts him.
    ASSERT_TRUE(me.tapImageIn(row, "icon_fav_white"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImageIn(row, "icon_fav_white_h") != nullptr; }));
    EXPECT_TRUE(me.findTextIn(row, "1"));
    EXPECT_TRUE(waitForLogLine("/api/goods/goods_collection -> 200"));
    me.settle();
    Person::keepScreen("man_02_liked");

    // The big picture opens the scene's goods in his detail, liked already.
    const sys::Rect rowFrame = Person::screenFrame(*row);
    me.tapAt({rowFrame.minX() + 85, rowFrame.minY() + 150});
    ASSERT_TRUE(me.waitForScreen("GoodsDetailOfSceneVC"));
    ASSERT_TRUE(me.waitForText(comment));
    ASSERT_TRUE(me.waitForText("黑色简约风衣"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_fav_pink") != nullptr; }))
        << "the detail hears his like from the service";
    me.settle();
    Person::keepScreen("man_03_detail");

    // The share panel's save keeps the goods' picture in his album.
    ASSERT_TRUE(me.tapText("分享"));
    me.settle();
    Person::keepScreen("man_04_share");
    ASSERT_TRUE(me.tapText("保存图片"));
    ASSERT_TRUE(me.waitForText("保存图片成功"));
    Person::keepScreen("man_05_saved");
    me.settle();

    // Back on his home, the row keeps his like.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    me.settle();
    const auto again = me.rowShowing(comment);
    ASSERT_TRUE(again);
    EXPECT_TRUE(me.findImageIn(again, "icon_fav_white_h"));
    Person::keepScreen("man_06_home");
}

}  // namespace
}  // namespace journeys
