/*
 * Runs the fitting-room tab against a fake HTTP service, a clock the tests move by hand and a run
 * loop they pump, so each test fixes the order of replies, delays and taps. The fixture signs a
 * user in and scripts two pages of her own rooms and one page of fans' rooms; openTab pushes the
 * screen and normally lets the first load finish. To change something while a request runs, a test
 * calls hold, waits until the service counts the request as waiting, acts, and then calls release.
 * Results are read from the list model, the recorded requests, the toasts and the navigator.
 */
#include "wardrobe/GoddessDressRoomListVC.h"

#include <gtest/gtest.h>

#include <numbers>

#include "account/SessionCases.h"
#include "homes/GoddessFansDressroomVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/TextField.h"
#include "ui/TitleSegmentView.h"
#include "wardrobe/DressRoomCell.h"
#include "wardrobe/DressRoomCreateView.h"
#include "wardrobe/DressRoomGoodsDisplayVC.h"
#include "wardrobe/DressRoomHeaderView.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/GodDRListModel.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Splices its arguments into the JSON unescaped, so they must hold no quotes or backslashes.
// Numbers travel as strings: room("r2") gives the title "房间r2", count "2", an empty photo and
// status "0".
std::string room(const std::string& id, const std::string& photo = "", const char* status = "0") {
    return R"({"id":")" + id + R"(","title":"房间)" + id + R"(","count":"2","photo":")" + photo +
           R"(","status":")" + status + R"("})";
}

// Tests pick cells by these positions: r1 is the unread room (status "1"), r2 has neither mark nor
// picture, r3 has a picture. The cursor "m2" promises a second page, and the counts 6 and 9 are
// the ones the header must show.
const std::string kMine =
    R"({"errCode":200,"data":{"nextpage":"m2","shelves":{"title":"店","count":"6","photo":""},)"
    R"("collection":{"count":"9"},"list":[)" +
    room("r1", "", "1") + "," + room("r2") + "," + room("r3", "http://127.0.0.1:1/p.png") + "]}}";
// The cursor "0" ends the list, so the request counts for the fans' tab hold first-page loads
// only. The id "1001" comes back as the uid of the fan's screen.
const std::string kFans =
    R"({"errCode":200,"data":{"nextpage":"0","list":[)" + room("1001") + "]}}";

class GoddessDressRoomListVCTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        // The replies are in place before a screen opens, because openTab starts the first load at
        // once. A test swaps one later by calling reply again for the same method and path.
        service.reply("GET", GoddessDressRoomListVC::kMinePath,
                      [](const testing::RecordedRequest& request) -> testing::FakeReply {
                          // The second page is empty and ends the list, so the rooms stay r1, r2,
                          // r3 whether or not the footer has loaded it.
                          if (request.queryValue("nextpage") == "m2")
                              return {R"({"errCode":200,"data":{"nextpage":"0","list":[]}})"};
                          return {kMine};
                      });
        service.reply("GET", GoddessDressRoomListVC::kFansPath, kFans);
    }
    // Pass false when the first reply is held: the screen is then returned with its request still
    // running.
    std::shared_ptr<GoddessDressRoomListVC> openTab(bool settleNow = true) {
        auto tab = sys::ViewController::make<GoddessDressRoomListVC>();
        navigator->pushViewController(tab, false);
        loop().runUntilIdle();
        if (settleNow) settle();
        return tab;
    }
    static std::vector<std::string> ids(const GodDRListModel::Entries& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries) out.push_back(entry->id());
        return out;
    }
    std::shared_ptr<DressRoomCell> cellAt(GoddessDressRoomListVC& tab, std::int64_t item) {
        // A collection view hands back cells only for items it has laid out on screen, so the
        // layout is brought up to date first. The result is null for an item without a visible
        // cell.
        tab.collectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<DressRoomCell>(
            tab.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
    // The end angle of the add button's latest turn.
    static double turnedTo(const GoddessDressRoomListVC& tab) {
        const auto& running = tab.addButton()->layerAnimations();
        // With no animation the result is -1, which matches neither angle the tests expect (0 and
        // pi/4).
        if (running.empty()) return -1;
        const auto turn = std::dynamic_pointer_cast<sys::BasicAnimation>(running.back().animation);
        EXPECT_EQ(turn->keyPath(), "transform.rotation.z");
        return turn->toValue()->asDouble();
    }
    template <class Screen>
    std::shared_ptr<Screen> top() {
        // The second gives timed work, such as an animated push, a chance to end before the top
        // screen is read. A top screen of another class comes back as null.
        clock().advance(1);
        loop().runUntilIdle();
        return std::dynamic_pointer_cast<Screen>(navigator->topViewController());
    }
};

TEST_F(GoddessDressRoomListVCTest, EachTabKeepsItsRoomsAndARunningReplyGoesToTheTabThatAsked) {
    service.hold("GET", GoddessDressRoomListVC::kMinePath);
    const auto tab = openTab(false);
    // The request must have reached the service before the tab is switched; otherwise the test
    // would not cover a reply that arrives while the other tab shows.
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", GoddessDressRoomListVC::kMinePath) == 1; }));
    tab->segmentView()->selectIndex(1, false);
    EXPECT_TRUE(tab->addButton()->isHidden());
    service.release("GET", GoddessDressRoomListVC::kMinePath);
    // Two rounds are needed: the first takes in the released reply of her own rooms, the second
    // the fans' request, which starts only after that reply.
    settle();
    settle();
    const auto model = tab->listModel();
    EXPECT_EQ(ids(model->mineArray()), (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_EQ(ids(model->fansArray()), (std::vector<std::string>{"1001"}))
        << "the fans' first page follows the running request";
    EXPECT_EQ(sent("GET", GoddessDressRoomListVC::kMinePath, "nextpage"), "");
    EXPECT_EQ(sent("GET", GoddessDressRoomListVC::kFansPath, "nextpage"), "");
    EXPECT_TRUE(model->mineArray()[0]->canEdit());
    EXPECT_FALSE(model->fansArray()[0]->canEdit());
    EXPECT_EQ(model->mineNextPage(), "m2");
    EXPECT_EQ(model->nextPage(), "0") << "the shown tab's cursor";
    EXPECT_EQ(tab->collectionView()->numberOfItemsInSection(0), 1);

    // Both tabs hold rooms by now, so switching only changes what is shown and the fans' count
    // stays at 1.
    tab->segmentView()->selectIndex(0, false);
    tab->segmentView()->selectIndex(1, false);
    settle();
    EXPECT_EQ(service.requests("GET", GoddessDressRoomListVC::kFansPath).size(), 1u)
        << "switching back and forth asks nothing";
    // A refresh concerns the shown tab alone: the fans' requests go from 1 to 2, while her own
    // stay at 1, which also means that page "m2" was not fetched while her tab was hidden.
    tab->refreshView();
    settle();
    EXPECT_EQ(service.requests("GET", GoddessDressRoomListVC::kFansPath).size(), 2u);
    EXPECT_EQ(service.requests("GET", GoddessDressRoomListVC::kMinePath).size(), 1u);

    tab->segmentView()->selectIndex(0, false);
    tab->collectionView()->layoutIfNeeded();
    EXPECT_EQ(model->nextPage(), "m2");
    // The header is requested straight from the screen's own method, so the check does not depend
    // on what the grid has on display.
    const auto header =
        std::dynamic_pointer_cast<DressRoomHeaderView>(tab->viewForSupplementaryElementOfKind(
            *tab->collectionView(), sys::CollectionElementKindSectionHeader,
            sys::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->sceneCount()->text(), "6");
    EXPECT_EQ(header->collectionCount()->text(), "9");
}

TEST_F(GoddessDressRoomListVCTest, TheCachedReplyIsThePageOfTheTabThatAsked) {
    const auto tab = openTab();
    tab->segmentView()->selectIndex(1, false);
    settle();
    // The name is built from the tab and the cursor of the last request. A first page is asked
    // with an empty cursor, so nothing follows "fans".
    EXPECT_NE(tab->cacheFileName(), "GoddessDressRoomListVCpagetypemine");
    EXPECT_EQ(tab->cacheFileName(), "GoddessDressRoomListVCpagetypefans");
    // The error is scripted only after a good page has been loaded, so there is a kept page for
    // the failed refresh to fall back on.
    service.reply("GET", GoddessDressRoomListVC::kFansPath, R"({"errCode":500,"errMsg":"忙"})");
    tab->refreshView();
    settle();
    EXPECT_EQ(ids(tab->listModel()->fansArray()), (std::vector<std::string>{"1001"}))
        << "a failed refresh shows the fans' kept page";
    EXPECT_EQ(ids(tab->listModel()->mineArray()), (std::vector<std::string>{"r1", "r2", "r3"}));
}

TEST_F(GoddessDressRoomListVCTest, AFailedRefreshShowsTheKeptPageAndAsksForNoNextOne) {
    const auto tab = openTab();
    const auto model = tab->listModel();
    // The kept first page names a next page ("m2").
    service.reply("GET", GoddessDressRoomListVC::kMinePath, R"({"errCode":500,"errMsg":"忙"})");
    tab->refreshView();
    settle();
    EXPECT_EQ(ids(model->mineArray()), (std::vector<std::string>{"r1", "r2", "r3"}))
        << "the kept page shows";
    EXPECT_FALSE(model->hasMoreData()) << "a kept page is not followed by the next";
    // The count is taken after the failed refresh. Layout, a second on the clock and another
    // settle then give the load-more footer its chance to ask, so an unchanged count shows that it
    // did not.
    const std::size_t asked = service.requests("GET", GoddessDressRoomListVC::kMinePath).size();
    tab->collectionView()->layoutIfNeeded();
    clock().advance(1);
    settle();
    EXPECT_EQ(service.requests("GET", GoddessDressRoomListVC::kMinePath).size(), asked)
        << "the footer asks for nothing more";
}

TEST_F(GoddessDressRoomListVCTest, TheFirstVisitOpensThePopUpOnceAndItCreatesARoom) {
    const auto tab = openTab();
    EXPECT_FALSE(tab->DRCreateView());
    // The pop-up is built by the delayed step and not with the screen: it is null before these two
    // seconds and present after them.
    clock().advance(GoddessDressRoomListVC::kIntroDelay);
    loop().runUntilIdle();
    const auto popUp = tab->DRCreateView();
    ASSERT_TRUE(popUp);
    EXPECT_TRUE(popUp->show());
    EXPECT_DOUBLE_EQ(turnedTo(*tab), std::numbers::pi / 4) << "the plus turns into a cross";

    // An empty name is stopped inside the pop-up, with a toast and no request.
    popUp->onClickCreate();
    EXPECT_EQ(toasts(), (std::vector<std::string>{DressRoomCreateView::kEmptyNameMessage}));
    EXPECT_TRUE(service.requests("POST", DressRoomCreateView::kPath).empty());

    service.reply("POST", DressRoomCreateView::kPath, R"({"errCode":400,"errMsg":"重名了"})");
    // A single space is not empty and is not trimmed: it reaches the service, whose refusal leaves
    // the typed text in place for another try.
    popUp->titleTF()->setText(" ");
    popUp->onClickCreate();
    settle();
    EXPECT_TRUE(popUp->show()) << "a refused name keeps the pop-up";
    EXPECT_EQ(popUp->titleTF()->text(), " ");
    EXPECT_EQ(sent("POST", DressRoomCreateView::kPath, "title"), " ") << "sent as typed";
    EXPECT_EQ(sent("POST", DressRoomCreateView::kPath, "token"), kToken);

    service.reply("POST", DressRoomCreateView::kPath,
                  R"({"errCode":200,"data":{"id":"r9","title":" ","count":"0"}})");
    popUp->onClickCreate();
    settle();
    EXPECT_FALSE(popUp->show());
    EXPECT_EQ(popUp->titleTF()->text(), "");
    // The created room goes to the front and can be edited like the loaded ones, although the
    // reply says nothing about editing.
    const auto& mine = tab->listModel()->mineArray();
    ASSERT_EQ(ids(mine), (std::vector<std::string>{"r9", "r1", "r2", "r3"}));
    EXPECT_TRUE(mine[0]->canEdit());

    EXPECT_DOUBLE_EQ(turnedTo(*tab), 0);
    // The button is a toggle: the first press reopens the same pop-up, the second closes it and
    // turns the cross back to a plus at angle 0.
    tab->onClickAdd();
    EXPECT_TRUE(popUp->show());
    tab->onClickAdd();
    EXPECT_FALSE(popUp->show());
    EXPECT_DOUBLE_EQ(turnedTo(*tab), 0);

    navigator->popViewControllerAnimated(false);
    // This is a new screen object, so the mark of the first visit has to outlive the screen that
    // set it.
    const auto again = openTab();
    clock().advance(GoddessDressRoomListVC::kIntroDelay);
    loop().runUntilIdle();
    EXPECT_FALSE(again->DRCreateView()) << "later loads do not open it";
}

TEST_F(GoddessDressRoomListVCTest, AScreenGoneBeforeItsDelayedStepsAndRepliesIsLeftAlone) {
    service.hold("GET", GoddessDressRoomListVC::kMinePath);
    std::weak_ptr<GoddessDressRoomListVC> weakTab;
    {
        // The inner scope drops the test's own reference and the pop drops the navigator's. If the
        // weak pointer has then expired, neither the held request nor the delayed pop-up keeps the
        // screen alive.
        auto tab = openTab(false);
        weakTab = tab;
        navigator->popViewControllerAnimated(false);
    }
    loop().runUntilIdle();
    EXPECT_TRUE(weakTab.expired());
    // Reply and delay both come due with no screen left; each must end quietly, without a toast.
    service.release("GET", GoddessDressRoomListVC::kMinePath);
    clock().advance(GoddessDressRoomListVC::kIntroDelay);
    loop().runUntilIdle();
    EXPECT_TRUE(toasts().empty());
}

TEST_F(GoddessDressRoomListVCTest, ADeleteRemovesTheRoomOfItsIdWhereverItIsNow) {
    const auto tab = openTab();
    tab->onClickEdit();
    EXPECT_TRUE(tab->isEdit());
    const auto cell = cellAt(*tab, 1);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->delButton()->isHidden());
    service.hold("GET", GoddessDressRoomListVC::kDeletePath);
    service.reply("GET", GoddessDressRoomListVC::kDeletePath, R"({"errCode":200,"data":{}})");
    cell->onClickDel();
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", GoddessDressRoomListVC::kDeletePath) == 1; }));
    // A room is put in front while the delete of r2 is running, so r2 moves from index 1 to 2.
    // Removing by the old index would take r1 out of r0, r1, r2, r3; removing by id leaves r0, r1,
    // r3.
    auto made = std::make_shared<DressRoomModelItem>();
    made->setValueForKey(sys::Value("r0"), "id");
    // The press creates the pop-up, which is null until then. Calling its block by hand delivers a
    // created room without a create request.
    tab->onClickAdd();
    tab->DRCreateView()->block()(made);
    service.release("GET", GoddessDressRoomListVC::kDeletePath);
    settle();
    EXPECT_EQ(sent("GET", GoddessDressRoomListVC::kDeletePath, "fid"), "r2");
    EXPECT_EQ(ids(tab->listModel()->mineArray()), (std::vector<std::string>{"r0", "r1", "r3"}));

    // Item 0 is now r0. A refused delete must show the toast and keep all three rooms.
    service.reply("GET", GoddessDressRoomListVC::kDeletePath, R"({"errCode":500,"errMsg":"x"})");
    cellAt(*tab, 0)->onClickDel();
    settle();
    EXPECT_EQ(toasts().back(), GoddessDressRoomListVC::kDeleteFailedMessage);
    EXPECT_EQ(tab->listModel()->mineArray().size(), 3u);
}

TEST_F(GoddessDressRoomListVCTest, APictureForARoomWithoutOneIsUploadedAndReplacesThatRoom) {
    const auto tab = openTab();
    // Access is granted beforehand, so the photo picker can open without a permission question in
    // between.
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Authorized);
    // Ends the picture's first gesture recognizer directly, which runs its handler without
    // simulated touches.
    auto tapPicture = [&](std::int64_t item) {
        cellAt(*tab, item)
            ->photoIV()
            ->gestureRecognizers()
            .front()
            ->setState(sys::GestureRecognizerState::Ended);
        loop().runUntilIdle();
    };
    tapPicture(1);
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), GoddessDressRoomListVC::kUploadQuestion);
    alerts[0]->pressButtonWithTitle("取消");
    loop().runUntilIdle();
    EXPECT_FALSE(navigator->presentedViewController());

    service.reply("POST", GoddessDressRoomListVC::kUploadPath,
                  R"({"errCode":200,"data":{"id":"r2","title":"新","photo":"http://x/p.png"}})");
    tapPicture(1);
    sys::AlertView::visibleAlerts().at(0)->pressButtonWithTitle("确定");
    loop().runUntilIdle();
    auto picker = std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController());
    ASSERT_TRUE(picker);
    // Leaving the picker without a choice uploads nothing, just as "取消" in the question opens no
    // picker.
    picker->cancelForTesting();
    settle();
    EXPECT_TRUE(service.requests("POST", GoddessDressRoomListVC::kUploadPath).empty());

    tapPicture(1);
    sys::AlertView::visibleAlerts().at(0)->pressButtonWithTitle("确定");
    loop().runUntilIdle();
    picker = std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickImageForTesting(sys::Image::blank({40, 30}, 1, sys::Color::black()));
    settle();
    const auto uploads = service.requests("POST", GoddessDressRoomListVC::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    std::vector<std::string> names;
    // Part order matters below: index 0 is the room id and index 2 the picture.
    for (const auto& part : uploads[0].parts) names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "token", "photo"}))
        << "no public parameters and no signature";
    EXPECT_EQ(uploads[0].parts[0].bytes, "r2");
    EXPECT_EQ(uploads[0].parts[2].contentType, "image/jpeg");
    const auto& mine = tab->listModel()->mineArray();
    // The room from the reply takes the place of r2 without changing the order. It must stay
    // editable although the reply has no field for that, so the screen has to set this itself.
    EXPECT_EQ(ids(mine), (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_EQ(mine[1]->title(), "新");
    EXPECT_TRUE(mine[1]->canEdit());

    service.reply("POST", GoddessDressRoomListVC::kUploadPath, R"({"errCode":500,"errMsg":"x"})");
    tab->dressroomPhotoChanged(mine[0], sys::IndexPath::forItem(0, 0));
    sys::AlertView::visibleAlerts().at(0)->pressButtonWithTitle("确定");
    loop().runUntilIdle();
    std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController())
        ->pickImageForTesting(sys::Image::blank({40, 30}, 1, sys::Color::black()));
    settle();
    EXPECT_EQ(toasts().back(), GoddessDressRoomListVC::kUploadFailedMessage);
    EXPECT_EQ(mine[0]->title(), "房间r1") << "an error reply keeps the room";
}

// The picture upload goes past the request engine: answered after a logout or another
// sign-in, it changes no room and shows nothing.
TEST_F(GoddessDressRoomListVCTest, APictureUploadAnsweredAfterItsSessionChangesNoRoom) {
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Authorized);
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("2002", "林晚", 0); })) {
        // Every session case runs with a good and with a failed reply, because the two leave
        // different traces: a new title or a toast.
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", failed" : ""));
            // Each round starts from a fresh sign-in, so a session change made by the round before
            // does not carry over.
            UserCenter::sharedInstance().logout();
            signIn(0);
            const auto tab = openTab();
            service.reply("POST", GoddessDressRoomListVC::kUploadPath,
                          fails ? R"({"errCode":500,"errMsg":"x"})"
                                : R"({"errCode":200,"data":{"id":"r2","title":"新","photo":"p"}})");
            service.hold("POST", GoddessDressRoomListVC::kUploadPath);
            const auto& mine = tab->listModel()->mineArray();
            tab->dressroomPhotoChanged(mine[1], sys::IndexPath::forItem(1, 0));
            sys::AlertView::visibleAlerts().at(0)->pressButtonWithTitle("确定");
            loop().runUntilIdle();
            std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController())
                ->pickImageForTesting(sys::Image::blank({40, 30}, 1, sys::Color::black()));
            ASSERT_TRUE(loop().runUntil(
                [&] { return service.waiting("POST", GoddessDressRoomListVC::kUploadPath) == 1; }));
            const std::size_t toastsBefore = toasts().size();
            // The session changes, or stays, while the upload waits at the service, between
            // sending and answer.
            c.meanwhile();
            service.release("POST", GoddessDressRoomListVC::kUploadPath);
            settle();
            // The comparisons work both ways. With the session standing, a good reply must change
            // the title and a failed one must add a toast; with the session gone, both right-hand
            // sides are false, so any change fails the test.
            EXPECT_EQ(mine[1]->title() == "新", c.stands && !fails);
            EXPECT_EQ(toasts().size() > toastsBefore, c.stands && fails);
            navigator->popToRootViewControllerAnimated(false);
            // Two seconds equal kIntroDelay, so a step this round's tab had scheduled comes due
            // before the next tab opens.
            clock().advance(2);
            loop().runUntilIdle();
        }
    }
}

TEST_F(GoddessDressRoomListVCTest, TapsOpenTheRoomTheFanAndTheHeaderHalves) {
    const auto tab = openTab();
    const auto unread = tab->listModel()->mineArray()[0];
    ASSERT_EQ(unread->status(), 1);
    tab->TNBaseTableViewControllerItemSelected(unread, sys::IndexPath::forItem(0, 0));
    EXPECT_EQ(unread->status(), 0) << "the unread mark goes at once";
    const auto roomScreen = top<DressRoomGoodsDisplayVC>();
    ASSERT_TRUE(roomScreen);
    // The room's screen gets the very object from the list, not a copy, so both see the same
    // state.
    EXPECT_EQ(roomScreen->model(), unread);
    navigator->popViewControllerAnimated(false);

    tab->dressroomHeaderViewSelectedIndex(1);
    ASSERT_TRUE(navigator->topViewController());
    EXPECT_EQ(top<sys::ViewController>()->className(), "GoddessCollectionListVC");
    navigator->popViewControllerAnimated(false);
    const auto before = navigator->viewControllers().size();
    // The header has halves 0 and 1 only; index 2 must leave the navigation stack at its depth.
    tab->dressroomHeaderViewSelectedIndex(2);
    EXPECT_EQ(navigator->viewControllers().size(), before);

    tab->segmentView()->selectIndex(1, false);
    settle();
    tab->onClickEdit();
    EXPECT_FALSE(tab->isEdit()) << "no edit mode among the fans";
    // Among the fans a tap on the picture opens that fan's room instead of offering an upload, and
    // the room's id serves as her uid.
    cellAt(*tab, 0)->photoIV()->gestureRecognizers().front()->setState(
        sys::GestureRecognizerState::Ended);
    const auto fan = top<GoddessFansDressroomVC>();
    ASSERT_TRUE(fan);
    EXPECT_EQ(fan->uid(), "1001");
}

}  // namespace
