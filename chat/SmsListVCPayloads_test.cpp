/*
 * Drives the chat's payload messages end to end: a signed-in phone runs the real screens, a
 * scripted partner's phone sits on an in-process IM hub, and HTTP replies come from a fake
 * service. Tests act through cells, buttons and posted notifications, then check three places: the
 * rows of the chat, the messages in the partner's inbox and the requests the service recorded.
 * Time moves only when a test advances the clock or runs the loop, so transitions and repeated
 * questions have to be stepped through. The red-packet tests also share AwardSendReporter and
 * PaidOrders, whose kept orders must be empty again at the end of a case. A second fixture turns
 * the roles round and signs in the goddess.
 */
#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "chat/AwardSendReporter.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatScreenTest.h"
#include "chat/LianxuPushManger.h"
#include "chat/SmsActionLeftCell.h"
#include "chat/SmsAwardLeftCell.h"
#include "chat/SmsAwardRightCell.h"
#include "chat/SmsGoodsLeftCell.h"
#include "chat/SmsGoodsRightCell.h"
#include "feeds/OmnibusModel.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatVC.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "homes/ChatToolsOfGoddessView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/AlipayKit.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "rewards/AwardMoneyVC.h"
#include "rewards/AwardPayVC.h"
#include "rewards/AwardResultVC.h"
#include "rewards/OpenAwardView.h"
#include "rewards/PaidOrders.h"
#include "rewards/QYPayManager.h"
#include "shell/AppKeys.h"
#include "ui/CommonModelItem.h"
#include "ui/QYIntroView.h"
#include "wardrobe/PrivateSizeView.h"

namespace {

// The address that takes the report of a delivered red packet. Counting its requests shows whether
// a report went out, and how often.
constexpr const char* kSendSuccess = "/callback/pay/send_success";

// The two phones of ChatScreenTest (the man signed in, the goddess "2" scripted), with what
// the payload flows need of them.
class PayloadFlowTest : public ChatScreenTest {
protected:
    // Sets replies that most flows need. A test that sets the same address again replaces the one
    // given here.
    void SetUp() override {
        ChatScreenTest::SetUp();
        service.reply("GET", "/api/tools/lack_info", R"({"errCode":200,"data":{}})");
        service.reply("GET", kSendSuccess, R"({"errCode":200,"data":{}})");
        // These values come back in the text of the size answer, and price_id "2" is what a test
        // waits for to know that the form has loaded.
        service.reply("GET", PrivateSizeView::kLoadPath,
                      R"({"errCode":200,"data":{"height":"175","weight":"70","age":"1990",)"
                      R"("price_type":[{"id":"1","name":"200以下"},{"id":"2","name":"200-500"}],)"
                      R"("price_id":"2"}})");
        service.reply("GET", PrivateSizeView::kSavePath, R"({"errCode":200,"data":{}})");
        // Each chat's user record is that user's own.
        service.reply("GET", "/api/user/get_userinfo", [](const testing::RecordedRequest& request) {
            // Four-character ids that begin with "1", such as "1001" and "1003", are men; "2", "3"
            // and "2001" are women. The nickname is built from the uid, and red packets are
            // enabled for everyone.
            const std::string uid = request.queryValue("uid").value_or("");
            const bool man = uid.size() == 4 && uid[0] == '1';
            testing::FakeReply reply;
            reply.body = R"({"errCode":200,"data":{"uid":")" + uid + R"(","nickname":"用户)" + uid +
                         R"(","sex":)" + (man ? "1" : "0") + R"(,"enable_red_envelope":true}})";
            return reply;
        });
    }

    // Settles and lays out first, because a cell exists only after layout. A row of another cell
    // type gives null, so callers assert on the result.
    template <class Cell>
    std::shared_ptr<Cell> rowAt(SmsListVC& chat, std::int64_t row) {
        settle(chat);
        chat.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(chat.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Waits until the goddess's phone holds `count` messages from the man.
    sys::IMMessagePtr goddessReceives(std::size_t count) {
        // The count is a running total since the test began, not the number of new messages. A
        // timeout is recorded as a failure but does not stop the test, and null is returned.
        EXPECT_TRUE(loop().runUntil([&] { return inbox->messages.size() >= count; }));
        return inbox->messages.size() >= count ? inbox->messages[count - 1] : nullptr;
    }
    // A null message or one without a body gives an empty string, so a comparison fails plainly
    // instead of crashing.
    static std::string textOf(const sys::IMMessagePtr& message) {
        const auto body = message ? message->firstBody() : std::nullopt;
        return body ? body->text : std::string();
    }
    // Pushes and pops finish on the fake clock. Without this step the stack may still be in the
    // middle of a transition when it is checked.
    void finishTransitions() { clock().advance(sys::ViewController::kTransitionDuration); }
    // Null when the top screen is of another type, which the tests also use to say that a screen
    // is not there.
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigator->topViewController());
    }
    // Looks at the window's direct subviews and returns the first match, so a view left over from
    // an earlier round would be found again.
    template <class View>
    std::shared_ptr<View> onWindow() const {
        for (const auto& view : window()->subviews()) {
            if (auto found = std::dynamic_pointer_cast<View>(view)) return found;
        }
        return nullptr;
    }
    // Counts attempts, whether or not the service answered them.
    std::size_t reports() const { return service.requests("GET", kSendSuccess).size(); }
    std::size_t confirmations() const {
        return service.requests("GET", AwardPayVC::kOrderStatusPath).size();
    }
    // The service names every order it is asked about paid.
    void everyOrderPaid() {
        // Echoes the order id it was asked about, so one reply serves any number of orders. Status
        // "0" stands for paid in these tests and "-1" for not yet paid.
        service.reply(
            "GET", AwardPayVC::kOrderStatusPath, [](const testing::RecordedRequest& request) {
                testing::FakeReply reply;
                reply.body = R"({"errCode":200,"data":{"order_id":")" +
                             request.queryValue("order_id").value_or("") + R"(","status":"0"}})";
                return reply;
            });
    }
    // The chat's red-packet screens up to WeChat being asked to pay `order` (prepay id "wx"
    // and the order); false when WeChat was not asked.
    bool payByWeChat(SmsListVC& chat, const std::string& order) {
        // The reply has to be in place before onClickPay, which is what asks for it. The order
        // becomes part of the prepay id, so that weChatAnswers can name the same payment.
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"data":{"order_id":")" + order +
                          R"(","wx_str":{"appid":"wxabc","partnerid":"19","prepayid":"wx)" + order +
                          R"(","package":"Sign=WXPay","noncestr":"n","timestamp":1412000000,)"
                          R"("sign":"s"}}})");
        const auto pay = payScreenOf(chat);
        if (!pay) return false;
        const auto& methods = pay->tableViewModel()->modelItemArray();
        // The row is found by its name, so the test does not depend on the order of the payment
        // methods.
        const auto weChat = std::find_if(methods.begin(), methods.end(), [](const auto& row) {
            return std::static_pointer_cast<CommonModelItem>(row)->name() == "微信支付";
        });
        if (weChat == methods.end()) return false;
        pay->TNBaseTableViewControllerItemSelected(nullptr, {0, weChat - methods.begin()});
        // The kit keeps its requests from earlier cases. Comparing with the count before the tap
        // shows that this tap brought a new one.
        const std::size_t asked = sys::WeChatKit::shared().payRequests().size();
        pay->onClickPay();
        return loop().runUntil(
            [&] { return sys::WeChatKit::shared().payRequests().size() > asked; });
    }
    static void weChatAnswers(const std::string& order, const std::string& ret) {
        // Builds the address WeChat would open the app with. The return key is the prepay id,
        // "wxW2" for order "W2"; ret "0" means paid, and "-2" is used for a payment that was not
        // made.
        QYPayManager::sharedInstance()->handleOpenURL(
            AppKeys::weChatAppId() + "://pay/?returnKey=wx" + order + "&ret=" + ret);
    }

    // The chat's red-packet screens up to the payment of 2.0 yuan; none when they do not open.
    std::shared_ptr<AwardPayVC> payScreenOf(SmsListVC& chat) {
        // The flag comes from the partner's user record, which arrives by request. Tapping before
        // it is there would bring the alert and no payment screen.
        if (!loop().runUntil([&] { return chat.isEnableSendAward(); })) return nullptr;
        chat.didClickSendAwardAction();
        finishTransitions();
        const auto money = top<AwardMoneyVC>();
        if (!money) return nullptr;
        // The amount is the only field filled in, so red packets paid this way carry the default
        // message.
        money->priceTF()->setText("2.0");
        money->onClickConfirm();
        finishTransitions();
        return top<AwardPayVC>();
    }

    // A person's sign-out and the other person's sign-in, each with the IM login that goes
    // with it.
    void signOutOfBoth() {
        // The app login and the IM login are separate, and ending one leaves the other, so both
        // are ended here.
        UserCenter::sharedInstance().logout();
        sys::IMClient::shared().logoff(false);
    }
    // The signed-in man's IM login as the app makes it (the glue's), anew.
    void imLoginOfTheSignedIn() {
        // Logging off first makes what follows a new login, the event at which kept orders are
        // looked at again.
        sys::IMClient::shared().logoff(false);
        // A copy, so the password set for the login does not end up in the stored user.
        UserInfo user = *UserCenter::sharedInstance().currentUserInfo();
        user.setImPassword("pw");  // the in-process IM service's
        LianxuPushManger::sharedInstance().loginTavimore(user);
        loop().runUntilIdle();
        ASSERT_EQ(sys::IMClient::shared().loginInfo()["username"].asString(),
                  LianxuPushManger::chatIDForUserID(UserCenter::currentUserID()));
    }
    void signInAnotherWithIM() {
        // Another man, not a goddess, so what keeps the payer's red packet from going out under
        // him is his identity and not his gender.
        signIn("1002", "路人", 1);
        loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID("1002"));
    }

    // The red packet of `order` reached her from the man who paid, the `received`th report went
    // out and the kept orders are empty; the chat is closed again.
    void expectReportedFromThePayer(const sys::IMMessagePtr& sent, const std::string& order,
                                    std::size_t received) {
        // An assertion that fails in here ends only this helper. Callers that loop over cases
        // therefore ask HasFatalFailure afterwards.
        auto& reporter = AwardSendReporter::sharedInstance();
        EXPECT_EQ(sent->from(), LianxuPushManger::chatIDForUserID(kManID))
            << "from the man who paid";
        EXPECT_EQ(textOf(sent), "【红包】");
        EXPECT_EQ(sent->ext()["order_id"].asString(), order);
        EXPECT_EQ(sent->ext()["target"]["uid"].asString(), kPartnerID);
        // The count is compared for equality, so one report too many fails as well as one too few.
        ASSERT_TRUE(loop().runUntil(
            [&] { return reports() == received && reporter.reportsUnderWay() == 0; }));
        EXPECT_TRUE(reporter.orders().empty()) << "reported and taken";
        // Closes the chat so that the next case starts from the root with a chat of its own.
        navigator->popToRootViewControllerAnimated(false);
        finishTransitions();
    }
};

TEST_F(PayloadFlowTest, TheGoddessesPicksAreReviewedAndHisLikesGoBackToHer) {
    const auto chat = openChat();
    // Plays the goddess's side: action "4" with five gids is the form in which her cart sends its
    // picks.
    goddessSends("看看我帮你挑的5件衣服", {{"action", "4"}, {"goods", "11,12,13,14,15"}});
    ASSERT_TRUE(loop().runUntil([&] { return texts(*chat).size() == 1; }));
    const auto picks = rowAt<SmsGoodsLeftCell>(*chat, 0);
    ASSERT_TRUE(picks);
    const auto text = picks->textLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "看看我帮你挑的5件衣服");
    // Position 0 is ordinary text and position 7 is the digit 5, after the seven characters
    // "看看我帮你挑的".
    EXPECT_EQ(text->fontAt(0)->pointSize, 12);
    EXPECT_EQ(text->fontAt(7)->pointSize, 20) << "the count stands out";
    EXPECT_EQ(chat->heightForRowAtIndexPath(*chat->tableView(), {0, 0}), 100);

    // Builds five list entries separated by commas, each with fav "0", so the review starts with
    // nothing liked.
    std::string entries;
    for (const char* gid : {"11", "12", "13", "14", "15"}) {
        entries +=
            std::string(entries.empty() ? "" : ",") + R"({"gid":")" + gid + R"(","fav":"0"})";
    }
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode":200,"data":{"list":[)" + entries + "]}}");
    service.reply("POST", "/api/goods/goods_like", R"({"errCode":200,"data":{}})");
    picks->actionButton()->sendActions(sys::ControlEvent::TouchUpInside);
    finishTransitions();
    const auto review = top<GoodsDetailOfChatVC>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->gids(), "11,12,13,14,15");
    EXPECT_EQ(review->goddess()->userID(), kPartnerID) << "the verified sender";
    // The goods arrive by request. Confirming or liking before they are there would act on an
    // empty list.
    ASSERT_TRUE(loop().runUntil([&] { return review->displayArray().size() == 5; }));
    // The first-time tip over the goods goes with a tap.
    sys::EventDispatch::sharedInstance().tap(
        review->navigationController()->view()->findFirst<QYIntroView>());
    // A first confirm with nothing liked must raise an alert and not send an answer. The alert is
    // closed by its button so that the review can go on.
    review->onClickConfirm();
    ASSERT_FALSE(sys::AlertView::visibleAlerts().empty()) << "nothing liked yet";
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("再看看");
    // Each like moves the review on by one, so the two rounds like "11" and then "12". The
    // request, the new index and the flight animation are waited for in turn, so that the second
    // like lands on the second goods.
    for (int like = 0; like < 2; ++like) {
        const auto sent = service.requests("POST", "/api/goods/goods_like").size();
        review->onClickFav();
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.requests("POST", "/api/goods/goods_like").size() > sent; }));
        ASSERT_TRUE(loop().runUntil([&] { return review->currentIndex() == like + 1; }));
        clock().advance(GoodsDetailForMensVC::kFlightSeconds);
    }
    // With two goods liked the confirm goes through: it closes the review and sends the answer
    // checked below.
    review->onClickConfirm();
    finishTransitions();
    EXPECT_EQ(navigator->topViewController(), chat);

    const auto answer = goddessReceives(1);
    EXPECT_EQ(textOf(answer), "我选完了，喜欢其中的2件");
    // The answer carries "finish" with the code and the gids that were liked, 2 of the 5 sent.
    EXPECT_EQ(answer->ext()["finish"].asString(), "4");
    EXPECT_EQ(answer->ext()["goods"].asString(), "11,12");
    // Row 0 is her message and row 1 his answer. His own side shows plain text, without the
    // enlarged count of the other cell.
    const auto liked = rowAt<SmsGoodsRightCell>(*chat, 1);
    ASSERT_TRUE(liked);
    EXPECT_EQ(liked->textLabel()->text(), "我选完了，喜欢其中的2件");
    EXPECT_FALSE(liked->textLabel()->attributedText());
}

TEST_F(PayloadFlowTest, AToolRequestIsAnsweredOnlyByTheChatOfTheGoddessWhoAsked) {
    // A second chat lies beneath the one under test. Both observe the same notifications, so an
    // answer without proper addressing would be sent twice.
    const auto otherChat = sys::ViewController::make<SmsListVC>("3", "沈曼", "");
    navigator->pushViewController(otherChat, false);
    settle(*otherChat);
    const auto chat = openChat();
    int keyboardsClosed = 0;
    // Counts the notification that is posted as the form opens. The block captures a local
    // variable, so it is removed before the test ends.
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_TOOLS_WRITE_SHOW, [&](const sys::Notification&) { ++keyboardsClosed; });

    goddessSends("发来一个操作", {{"action", "1"}});
    ASSERT_TRUE(loop().runUntil([&] { return texts(*chat).size() == 1; }));
    const auto request = rowAt<SmsActionLeftCell>(*chat, 0);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type(), "1");
    // Goes the way of a real tap: the cell opens the form, and confirming it posts the answer that
    // the chat then sends.
    request->actionButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(keyboardsClosed, 1);
    const auto form = onWindow<PrivateSizeView>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->uid(), kManID) << "his own data";
    EXPECT_EQ(form->goddessID(), kPartnerID);
    // Waits for the form to be filled from the service. Confirming earlier would send an answer
    // without the loaded values.
    ASSERT_TRUE(loop().runUntil([&] { return form->priceID() == "2"; }));
    form->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);

    // Year, height and weight are the ones from the reply in SetUp, so the answer is proved to
    // come from the loaded form.
    EXPECT_EQ(textOf(goddessReceives(1)), "我是1990年的 身高175cm 体重70kg。");
    EXPECT_EQ(inbox->messages[0]->ext()["finish"].asString(), "1");
    settle(*otherChat);
    EXPECT_TRUE(texts(*otherChat).empty()) << "the chat underneath sent nothing";

    // An answer that names another goddess goes to her chat only; one naming nobody to the
    // chat nearest the top of the stack only.
    auto& center = sys::NotificationCenter::defaultCenter();
    // The first post names the lower chat although the other one is on top, so the uid must
    // outweigh the position. The second has no uid, so the position decides.
    center.post(NOTI_TOOLS_WRITE_FINISH, nullptr,
                sys::Value::dictionary({{"tool", "5"}, {"name", "日系"}, {"uid", "3"}}));
    center.post(NOTI_TOOLS_WRITE_FINISH, nullptr,
                sys::Value::dictionary({{"tool", "2"}, {"name", "卫衣"}}));
    settle(*otherChat);
    settle(*chat);
    EXPECT_EQ(texts(*otherChat), std::vector<std::string>{"我喜欢日系的风格：）"});
    // Three rows: her request, the size answer and the clothing answer.
    EXPECT_EQ(texts(*chat).size(), 3u);
    EXPECT_NE(texts(*chat).back().find("卫衣"), std::string::npos) << texts(*chat).back();
    // The block refers to keyboardsClosed, which ends with this test; left in place, a later post
    // would reach a dead variable.
    center.removeObserver(this);
}

TEST_F(PayloadFlowTest, AGoddesssPanelShowsTheChatPartnerWhateverTheCardClaims) {
    // The goddess is the signed-in user here, so the panel opens on her partner's data and not on
    // her own.
    auto goddess = std::make_shared<UserInfo>();
    goddess->setUserID(std::string(kPartnerID));
    goddess->setAccessToken(std::string("0123456789abcdef0123456789abcdef"));
    goddess->setGender(0);
    UserCenter::sharedInstance().saveCurrentUser(goddess);
    MessageModel card;
    card.partnerID = kManID;
    card.goddessID = kPartnerID;
    card.message = std::make_shared<sys::IMMessage>(
        LianxuPushManger::chatIDForUserID(kPartnerID),
        std::vector<sys::IMMessageBody>{sys::IMMessageBody::textBody("发来一个操作")});
    // Sender and ext both claim "1999", while the card's partnerID is the man of this chat. The
    // form has to follow partnerID.
    card.message->setFrom(LianxuPushManger::chatIDForUserID("1999"));
    card.message->setExt(
        sys::Value::dictionary({{"action", "1"},
                                {"sender", sys::Dictionary{{"uid", "1999"}}},
                                {"target", sys::Dictionary{{"uid", kPartnerID}}}}));
    SmsActionCellBase::openTool("1", card);
    const auto form = onWindow<PrivateSizeView>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->uid(), kManID);
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.requests("GET", PrivateSizeView::kLoadPath).size() == 1; }));
    // The request itself must name the man, not just the form's field, since the request decides
    // whose data is loaded.
    EXPECT_EQ(service.requests("GET", PrivateSizeView::kLoadPath)[0].queryValue("uid"), kManID);
}

TEST_F(PayloadFlowTest, AnswerTextsFollowTheirToolCodes) {
    const auto chat = openChat();
    struct Case {
        sys::Dictionary info;
        std::string text;
    };
    // Besides the ordinary texts, the cases cover missing values, a count of zero and one that is
    // no number. Tool "4" brings its own finished text, which is sent as it stands.
    const std::vector<Case> cases = {
        {{{"tool", "1"}, {"age", "1992"}, {"weight", "65"}, {"height", "180"}},
         "我是1992年的 身高180cm 体重65kg。"},
        {{{"tool", "1"}}, "我是年的 身高cm 体重kg。"},
        {{{"tool", "2"}, {"tid", "7"}, {"name", "风衣"}}, "我想买 风衣 帮我推荐推荐：）"},
        {{{"tool", "3"}, {"count", "3"}}, "我上传了3张个人照片：）"},
        {{{"tool", "3"}, {"count", "0"}}, "我上传了个人照片：）"},
        {{{"tool", "3"}, {"count", "几张"}}, "我上传了个人照片：）"},
        {{{"tool", "5"}, {"kid", "2"}, {"name", "街头"}}, "我喜欢街头的风格：）"},
        {{{"tool", "4"}, {"message", "我选完了，喜欢其中的1件"}, {"goods", "9"}},
         "我选完了，喜欢其中的1件"},
    };
    std::vector<std::string> expected;
    // Taken by copy, because the partner's uid is added to a dictionary that belongs to a const
    // list.
    for (Case c : cases) {
        c.info.set("uid", kPartnerID);
        sys::NotificationCenter::defaultCenter().post(NOTI_TOOLS_WRITE_FINISH, nullptr,
                                                      sys::Value(c.info));
        expected.push_back(c.text);
    }
    // Posted last and left out of the expected list, so a row for it would make the comparison
    // fail.
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_WRITE_FINISH, nullptr,
        sys::Value::dictionary({{"tool", "9"}, {"uid", kPartnerID}}));
    settle(*chat);
    EXPECT_EQ(texts(*chat), expected) << "an unknown tool sends nothing";
}

TEST_F(PayloadFlowTest, APaidRedPacketIsSentShownOnBothPhonesAndReportedAfterItsSend) {
    // The reply names an order but holds no data for a payment kit, as fits a payment from the
    // balance, which is settled within this request.
    service.reply("GET", AwardPayVC::kPayListsPath, R"({"errCode":200,"data":{"order_id":"A1"}})");
    const auto chat = openChat();
    ASSERT_TRUE(loop().runUntil([&] { return chat->isEnableSendAward(); }));
    chat->didClickSendAwardAction();
    finishTransitions();
    const auto money = top<AwardMoneyVC>();
    ASSERT_TRUE(money);
    EXPECT_EQ(money->goddessID(), kPartnerID);
    money->priceTF()->setText("1.0");
    money->contentTV()->setText("买杯奶茶");
    money->onClickConfirm();
    finishTransitions();
    const auto pay = top<AwardPayVC>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->payMoney, "1.0");
    pay->TNBaseTableViewControllerItemSelected(nullptr, {0, 0});  // the balance
    pay->onClickPay();
    // The row appears once the payment is answered. The transitions are finished after that, since
    // the pop back to the chat starts at the same point.
    ASSERT_TRUE(loop().runUntil([&] { return !texts(*chat).empty(); }));
    finishTransitions();
    EXPECT_EQ(navigator->topViewController(), chat) << "both red-packet screens went";
    const auto order = service.requests("GET", AwardPayVC::kPayListsPath).at(0);
    // The order is placed for the goddess: its uid is the receiver's, not that of the man paying.
    EXPECT_EQ(order.queryValue("uid"), kPartnerID);
    EXPECT_EQ(order.queryValue("type"), "3");

    const auto sent = goddessReceives(1);
    EXPECT_EQ(textOf(sent), "【红包】");
    EXPECT_EQ(sent->ext()["action"].asString(), "7");
    EXPECT_EQ(sent->ext()["order_id"].asString(), "A1");
    EXPECT_EQ(sent->ext()["msg"].asString(), "买杯奶茶");
    // Waits for the report to be answered as well as sent, because the order is taken from the
    // kept ones only after that.
    ASSERT_TRUE(loop().runUntil([&] {
        return reports() == 1 && AwardSendReporter::sharedInstance().reportsUnderWay() == 0;
    }));
    EXPECT_EQ(service.requests("GET", kSendSuccess)[0].queryValue("order_id"), "A1");
    EXPECT_TRUE(AwardSendReporter::sharedInstance().pendingOrders().empty()) << "taken";

    const auto card = rowAt<SmsAwardRightCell>(*chat, 0);
    ASSERT_TRUE(card);
    // The card shows the man's own words, not the text "【红包】" that the message carries as its
    // body.
    EXPECT_EQ(card->titleLabel()->text(), "买杯奶茶");
    EXPECT_EQ(card->actionLabel()->text(), "查看红包");
    EXPECT_EQ(chat->heightForRowAtIndexPath(*chat->tableView(), {0, 0}), 110);
}

TEST_F(PayloadFlowTest, ABalancePaymentAnsweredAfterTheManLeftStillSendsItsRedPacket) {
    // The service takes the balance inside the order request; he goes back meanwhile.
    struct Case {
        const char* left;
        std::size_t pops;
        const char* order;
    };
    // One pop leaves the amount screen on top; three take away payment, amount and chat. This
    // covers both ways through the success block, with the chat and without it.
    const std::vector<Case> cases{{"the payment screen", 1, "B1"}, {"the chat", 3, "B2"}};
    const auto root = navigator->viewControllers().front();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        service.reply("GET", AwardPayVC::kPayListsPath,
                      std::string(R"({"errCode":200,"data":{"order_id":")") + c.order + "\"}}");
        auto chat = openChat();
        const auto pay = payScreenOf(*chat);
        ASSERT_TRUE(pay);
        pay->TNBaseTableViewControllerItemSelected(nullptr, {0, 0});
        // Holds the reply back, so that the man can leave between paying and the answer.
        service.hold("GET", AwardPayVC::kPayListsPath);
        pay->onClickPay();
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", AwardPayVC::kPayListsPath) == 1; }));
        for (std::size_t pop = 0; pop < c.pops; ++pop) navigator->popViewControllerAnimated(false);
        finishTransitions();
        const std::weak_ptr<SmsListVC> weakChat = chat;
        // The test's own reference has to go too, or the chat would live on and the branch for a
        // closed chat would not be reached.
        if (c.pops > 1) chat.reset();
        service.release("GET", AwardPayVC::kPayListsPath);

        // The inbox keeps the message of the first case, so the second case waits for two.
        const auto sent = goddessReceives(i + 1);
        ASSERT_TRUE(sent) << c.left;
        EXPECT_EQ(textOf(sent), "【红包】") << c.left;
        EXPECT_EQ(sent->ext()["order_id"].asString(), c.order) << c.left;
        ASSERT_TRUE(loop().runUntil([&] {
            return reports() == i + 1 && AwardSendReporter::sharedInstance().reportsUnderWay() == 0;
        })) << c.left;
        EXPECT_TRUE(AwardSendReporter::sharedInstance().orders().empty()) << c.left;
        finishTransitions();
        if (chat) {
            // The amount screen is part of the red-packet flow, so awardPaid takes him from there
            // back to the chat.
            EXPECT_EQ(navigator->topViewController(), chat) << "back from the amount screen";
            settle(*chat);
            EXPECT_EQ(texts(*chat), std::vector<std::string>{"【红包】"});
        } else {
            // The red packet was sent although the chat no longer exists, and the man stays on the
            // root screen.
            EXPECT_FALSE(weakChat.lock()) << c.left;
            EXPECT_EQ(navigator->topViewController(), root) << "left where he went";
        }
        navigator->popToRootViewControllerAnimated(false);
        finishTransitions();
    }
}

// The balance is taken inside the order request, so its answer is his red packet whatever
// happened meanwhile; but only his own IM login may send it, into his chat with her.
TEST_F(PayloadFlowTest, ABalanceRedPacketAnsweredAfterTheSessionEndedWaitsForTheManWhoPaid) {
    auto& reporter = AwardSendReporter::sharedInstance();
    std::size_t received = 0;
    // The shared cases supply what happens in the meantime and whether the session still stands
    // after it. They are given the two ways to end one: another man signing in, or a sign-out.
    for (const accounttest::SessionCase& c : accounttest::sessionCases(
             [this] { signInAnotherWithIM(); }, [this] { signOutOfBoth(); })) {
        SCOPED_TRACE(c.name);
        const std::string order = std::string("S") + std::to_string(received + 1);
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"data":{"order_id":")" + order + "\"}}");
        const auto chat = openChat();
        const auto pay = payScreenOf(*chat);
        ASSERT_TRUE(pay);
        pay->TNBaseTableViewControllerItemSelected(nullptr, {0, 0});
        service.hold("GET", AwardPayVC::kPayListsPath);
        pay->onClickPay();
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", AwardPayVC::kPayListsPath) == 1; }));
        // The session changes while the order request is held, so the answer meets the new state.
        c.meanwhile();
        // Noted after the change and before the answer, so the comparison shows what the answer
        // alone added.
        std::vector<std::string> rows = texts(*chat);
        service.release("GET", AwardPayVC::kPayListsPath);
        AppWindowTest::settle();
        settle(*chat);

        if (c.stands) {
            rows.push_back("【红包】");
            EXPECT_EQ(texts(*chat), rows);
        } else {
            // Three things must stay as they were: the rows of the old chat, her inbox and the
            // kept orders visible to the present user. The order exists all the same, filed under
            // the payer.
            EXPECT_EQ(texts(*chat), rows) << "the chat of an ended session shows nothing new";
            EXPECT_EQ(inbox->messages.size(), received) << "sent through nobody's login";
            EXPECT_TRUE(reporter.orders().empty()) << "nothing kept for whoever is signed in";
            // His next sign-in: his own IM login sends it.
            if (UserCenter::hasLogin()) signOutOfBoth();
            // The app login comes first, because the IM login is made from the signed-in user.
            signInMan();
            imLoginOfTheSignedIn();
        }
        const auto sent = goddessReceives(++received);
        ASSERT_TRUE(sent);
        // The ext names the man who paid as sender, even though it was put together after his
        // session had ended.
        EXPECT_EQ(sent->ext()["sender"]["uid"].asString(), kManID);
        expectReportedFromThePayer(sent, order, received);
        // Stops at the first failing case, since the next one builds on the running count of
        // messages.
        if (HasFatalFailure()) return;
    }
}

// Alipay's answer may come after the session that paid has ended. The money is taken then, so
// the order is kept for the man who paid, unconfirmed: nothing is asked or sent under whoever is
// signed in now; his own next sign-in confirms it with the service and sends the red packet.
TEST_F(PayloadFlowTest, AKitPaymentAnsweredAfterTheSessionEndedIsConfirmedAtThePayersNextSignIn) {
    auto& reporter = AwardSendReporter::sharedInstance();
    service.reply("GET", AwardPayVC::kOrderStatusPath, [](const testing::RecordedRequest& request) {
        testing::FakeReply reply;
        reply.body = R"({"errCode":200,"data":{"order_id":")" +
                     request.queryValue("order_id").value_or("") + R"(","status":"0"}})";
        return reply;
    });
    const auto confirmations = [&] {
        return service.requests("GET", AwardPayVC::kOrderStatusPath).size();
    };
    std::size_t received = 0;
    for (const accounttest::SessionCase& c : accounttest::sessionCases(
             [this] { signInAnotherWithIM(); }, [this] { signOutOfBoth(); })) {
        SCOPED_TRACE(c.name);
        const std::string order = std::string("K") + std::to_string(received + 1);
        // "ali_str" is what turns this order into one for Alipay. The kit just receives the text,
        // so its content does not matter here.
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"data":{"order_id":")" + order + R"(","ali_str":"o"}})");
        const auto chat = openChat();
        const auto pay = payScreenOf(*chat);
        ASSERT_TRUE(pay);
        const auto& methods = pay->tableViewModel()->modelItemArray();
        const auto alipay = std::find_if(methods.begin(), methods.end(), [](const auto& row) {
            return std::static_pointer_cast<CommonModelItem>(row)->name() == "支付宝支付";
        });
        ASSERT_NE(alipay, methods.end());
        pay->TNBaseTableViewControllerItemSelected(nullptr, {0, alipay - methods.begin()});
        // Earlier cases leave their orders in the kit, so a growing count is the sign that this
        // one was handed over.
        const std::size_t alipayOrders = sys::AlipayKit::shared().orders().size();
        pay->onClickPay();
        ASSERT_TRUE(loop().runUntil(
            [&] { return sys::AlipayKit::shared().orders().size() > alipayOrders; }));
        c.meanwhile();
        const std::vector<std::string> rows = texts(*chat);
        // Taken before the kit answers. It is the base for both checks: no question while the
        // wrong user is signed in, one more by the end.
        const std::size_t asked = confirmations();
        // Result status "9000" is Alipay's code for a successful payment.
        sys::AlipayKit::shared().finishInAppForTesting(sys::Dictionary{{"resultStatus", "9000"}});
        AppWindowTest::settle();
        settle(*chat);

        if (!c.stands) {
            EXPECT_EQ(texts(*chat), rows) << "the chat of an ended session shows nothing new";
            EXPECT_EQ(confirmations(), asked) << "not confirmed under another session's token";
            // Whoever is signed in now logs in to IM again: still not his to confirm or send.
            if (UserCenter::hasLogin()) reporter.resendUnsent();
            AppWindowTest::settle();
            EXPECT_EQ(confirmations(), asked);
            EXPECT_EQ(inbox->messages.size(), received) << "sent through nobody else's login";
            EXPECT_TRUE(reporter.orders().empty()) << "nothing kept for whoever is signed in";
            // His next sign-in: confirmed with the service, then sent by his own IM login.
            if (UserCenter::hasLogin()) signOutOfBoth();
            signInMan();
            imLoginOfTheSignedIn();
        }
        const auto sent = goddessReceives(++received);
        ASSERT_TRUE(sent);
        // Holds for both kinds of case: with the session standing the question follows the kit's
        // answer, otherwise it follows his next sign-in.
        EXPECT_EQ(confirmations(), asked + 1) << "confirmed once before it went out";
        EXPECT_EQ(service.requests("GET", AwardPayVC::kOrderStatusPath)
                      .back()
                      .queryValue("order_id")
                      .value_or(""),
                  order);
        expectReportedFromThePayer(sent, order, received);
        if (HasFatalFailure()) return;
    }
}

// WeChat took the money and the app stopped before its answer came back: the red packet kept
// before WeChat was asked is confirmed with the service after the next start and goes out once.
TEST_F(PayloadFlowTest, ARedPacketPaidJustBeforeTheAppStoppedGoesOutAfterItsNextStart) {
    auto& reporter = AwardSendReporter::sharedInstance();
    reporter.startObserving();  // as the app does at its start
    everyOrderPaid();
    const auto chat = openChat();
    // Ends with WeChat asked and no answer given. The keep block has stored the order by now,
    // which is all that outlives the restart.
    ASSERT_TRUE(payByWeChat(*chat, "W1"));

    // The app stops: what it held in memory goes, its user defaults stay.
    navigator->popToRootViewControllerAnimated(false);
    finishTransitions();
    // Both singletons forget what they held in memory. What comes back afterwards has to be read
    // from the stored orders.
    PaidOrders::shared().resetForTesting();
    reporter.resetForTesting();
    reporter.startObserving();
    // The trigger after a restart: the IM login leads to the question to the service, and its
    // answer "paid" to the send.
    imLoginOfTheSignedIn();
    const auto sent = goddessReceives(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(confirmations(), 1u) << "confirmed once before it went out";
    EXPECT_EQ(sent->ext()["msg"].asString(), AwardMoneyVC::kDefaultMessage);
    expectReportedFromThePayer(sent, "W1", 1);
    loop().runUntilIdle();
    // The loop runs dry first, so a second copy on its way would have arrived by now.
    EXPECT_EQ(inbox->messages.size(), 1u) << "one red packet";
}

// While WeChat has the payment the red packet is kept for the man with its message, but the
// switch to WeChat and back (a foreground) and an IM login neither confirm nor send it: the
// kit's answer does, once; a payment WeChat did not make leaves nothing kept and sends nothing.
TEST_F(PayloadFlowTest, ARedPacketKeptWhileWeChatPaysGoesOutOnlyOnceWeChatSaysPaid) {
    // Same path for both orders up to WeChat's answer: "W2" is paid and "W3" is not.
    const struct {
        const char* order;
        const char* ret;
        bool paid;
    } cases[] = {{"W2", "0", true}, {"W3", "-2", false}};
    auto& reporter = AwardSendReporter::sharedInstance();
    reporter.startObserving();
    everyOrderPaid();
    auto& app = sys::Application::shared();
    app.setApplicationStateForTesting(sys::ApplicationState::Active);
    std::size_t received = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        const auto chat = openChat();
        ASSERT_TRUE(payByWeChat(*chat, c.order));
        const auto kept = reporter.orders();
        // The order already has its message id, although nothing has been sent: the message is
        // made when the order is kept.
        ASSERT_EQ(kept.size(), 1u) << "kept before WeChat takes the money";
        EXPECT_EQ(kept[0].orderID, c.order);
        EXPECT_FALSE(kept[0].confirmed);
        EXPECT_FALSE(kept[0].messageID.empty());

        // Everything that normally makes the reporter look again now happens at once: a trip to
        // the background and back, and a call to resendUnsent. The count must not move, because
        // the kit still has the payment.
        const std::size_t asked = confirmations();
        app.enterBackground();
        app.enterForeground();
        app.becomeActive();
        reporter.resendUnsent();
        AppWindowTest::settle();
        EXPECT_EQ(confirmations(), asked) << "not confirmed while WeChat has the payment";
        EXPECT_EQ(inbox->messages.size(), received);

        weChatAnswers(c.order, c.ret);
        AppWindowTest::settle();
        settle(*chat);
        if (c.paid) {
            const auto sent = goddessReceives(++received);
            ASSERT_TRUE(sent);
            // One question after the kit's answer, and none from the earlier foregrounds.
            EXPECT_EQ(confirmations(), asked + 1);
            expectReportedFromThePayer(sent, c.order, received);
        } else {
            // An answer of "not paid" settles the matter without asking the service, and the kept
            // order is dropped.
            EXPECT_EQ(confirmations(), asked) << "nothing to confirm";
            EXPECT_TRUE(reporter.orders().empty()) << "not paid: not kept";
            navigator->popToRootViewControllerAnimated(false);
            finishTransitions();
        }
        // Later foregrounds and logins find nothing more to send.
        app.enterBackground();
        app.enterForeground();
        reporter.resendUnsent();
        // Passes the longest wait between two questions, so a timer left running would fire here.
        clock().advance(PaidOrders::kMaxDelay);
        AppWindowTest::settle();
        EXPECT_EQ(inbox->messages.size(), received) << "one red packet for a paid order";
    }
}

// WeChat says paid, and he signs out and in again as himself, with his IM login, before the
// service confirms: the confirmation that reaches his earlier session's watcher goes out in
// the session that stands, without waiting for another IM login.
TEST_F(PayloadFlowTest, AConfirmationAfterHeSignedInAgainGoesOutInTheSessionThatStands) {
    auto& reporter = AwardSendReporter::sharedInstance();
    reporter.startObserving();
    // The reply holds this variable by reference and reads it at each request, so the test can
    // turn the order paid halfway through.
    std::string status = "-1";
    service.reply("GET", AwardPayVC::kOrderStatusPath, [&status](const testing::RecordedRequest&) {
        testing::FakeReply reply;
        reply.body = R"({"errCode":200,"data":{"order_id":"W6","status":")" + status + R"("}})";
        return reply;
    });
    const auto chat = openChat();
    ASSERT_TRUE(payByWeChat(*chat, "W6"));
    // The kit says paid while the service still answers "-1", so the order stays unconfirmed and
    // is watched.
    weChatAnswers("W6", "0");
    AppWindowTest::settle();
    EXPECT_TRUE(inbox->messages.empty()) << "not confirmed yet";

    signOutOfBoth();
    signInMan();
    imLoginOfTheSignedIn();
    AppWindowTest::settle();
    // Changed only after the new login has settled. The login's own question therefore still got
    // "not paid", and the send must come from the next timed question.
    status = "0";
    const std::size_t asked = confirmations();
    clock().advance(PaidOrders::kMaxDelay);  // the next question
    AppWindowTest::settle();
    // Proves that a further question was asked after the change, without another login to cause
    // it.
    ASSERT_GT(confirmations(), asked);
    const auto sent = goddessReceives(1);
    ASSERT_TRUE(sent);
    expectReportedFromThePayer(sent, "W6", 1);
    loop().runUntilIdle();
    // The earlier session's watcher and the new login both know this order, yet one message must
    // come of it.
    EXPECT_EQ(inbox->messages.size(), 1u) << "one red packet";
}

TEST_F(PayloadFlowTest, ARedPacketWhoseMessageFailsIsKeptAndGoesOutAgainAfterTheNextLogin) {
    auto& reporter = AwardSendReporter::sharedInstance();
    const auto chat = openChat();
    // The hub loses the next message, so the send fails after the message was made and attached to
    // its order.
    sys::IMHub::shared().dropNextMessages(1);
    // Called directly, without the payment screens: from here on the path is the same as after a
    // real payment.
    chat->awardPaid("A2", "晚安");
    settle(*chat);
    loop().runUntilIdle();
    EXPECT_EQ(reports(), 0u) << "not reported while its message failed";
    EXPECT_TRUE(inbox->messages.empty());
    const auto kept = reporter.orders();
    ASSERT_EQ(kept.size(), 1u) << "paid: kept although its message failed";
    EXPECT_EQ(kept[0].orderID, "A2");
    EXPECT_FALSE(kept[0].sent);
    // The id is what makes the resend below the same message, and an empty one would make that
    // comparison worthless.
    ASSERT_FALSE(kept[0].messageID.empty());

    // The app starts again: the IM account logs in anew.
    imLoginOfTheSignedIn();
    const auto again = goddessReceives(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->messageId(), kept[0].messageID) << "the same message, sent again";
    EXPECT_EQ(again->ext()["order_id"].asString(), "A2");
    ASSERT_TRUE(loop().runUntil([&] { return reports() == 1 && reporter.reportsUnderWay() == 0; }));
    EXPECT_TRUE(reporter.orders().empty()) << "reported and taken";
}

TEST_F(PayloadFlowTest, ARedPacketPaidWhileTheIMAccountIsAwayGoesOutAfterItsLogin) {
    auto& reporter = AwardSendReporter::sharedInstance();
    const auto chat = openChat();
    // No IM login at all, which differs from a lost message: here the send has no account to go
    // through.
    sys::IMClient::shared().logoff(false);
    chat->awardPaid("A3", "早安");
    settle(*chat);
    loop().runUntilIdle();
    const auto kept = reporter.orders();
    ASSERT_EQ(kept.size(), 1u) << "paid: kept although no message could be stored";
    EXPECT_FALSE(kept[0].sent);

    imLoginOfTheSignedIn();
    const auto sent = goddessReceives(1);
    ASSERT_TRUE(sent);
    // The order had its message id even while the account was away, and the login sends that very
    // message.
    EXPECT_EQ(sent->messageId(), kept[0].messageID);
    EXPECT_EQ(textOf(sent), "【红包】");
    EXPECT_EQ(sent->ext()["order_id"].asString(), "A3");
    EXPECT_EQ(sent->ext()["msg"].asString(), "早安");
    ASSERT_TRUE(loop().runUntil([&] { return reports() == 1 && reporter.reportsUnderWay() == 0; }));
    EXPECT_TRUE(reporter.orders().empty());
}

// A red packet that reached her but whose report the service never took (its tries used up)
// is reported again with the next IM login.
TEST_F(PayloadFlowTest, AReportThatFailedGoesOutAgainWithTheNextIMLogin) {
    auto& reporter = AwardSendReporter::sharedInstance();
    const auto chat = openChat();
    // The connection for the report fails while the IM hub works, so the message arrives and the
    // report does not.
    service.dropConnection("GET", kSendSuccess);
    chat->awardPaid("A5", "午安");
    ASSERT_TRUE(goddessReceives(1));
    ASSERT_TRUE(loop().runUntil([&] {
        // The failed tries are counted as well, so waiting for this number means the reporter has
        // given up for now.
        return reports() == std::size_t(AwardSendReporter::kMaxAttempts) &&
               reporter.reportsUnderWay() == 0;
    }));
    // Delivered but not reported: the order stays in the list of reports still to be made.
    EXPECT_EQ(reporter.pendingOrders(), (std::vector<std::string>{"A5"}));

    service.reply("GET", kSendSuccess, R"({"errCode":200,"data":{}})");
    imLoginOfTheSignedIn();
    ASSERT_TRUE(loop().runUntil([&] { return reporter.reportsUnderWay() == 0; }));
    // One further report and no further message. The login resumes the order at the step that
    // failed.
    EXPECT_EQ(reports(), std::size_t(AwardSendReporter::kMaxAttempts) + 1);
    EXPECT_TRUE(reporter.orders().empty()) << "reported and taken";
    EXPECT_EQ(inbox->messages.size(), 1u) << "her red packet is not sent twice";
}

// A red packet kept unconfirmed for the man who paid: the provider's notice may reach the
// service long after his IM login asks, so an unpaid answer is asked again however often it
// comes; only a day without the service's word drops the order.
TEST_F(PayloadFlowTest, AKeptOrderNamedUnpaidIsAskedAgainForADay) {
    auto& reporter = AwardSendReporter::sharedInstance();
    reporter.startObserving();  // as the app does at its start
    const auto chat = openChat();
    const std::string chatter = LianxuPushManger::chatIDForUserID(kPartnerID);
    constexpr int kManyAnswers = 10;
    // "U1" is named paid after one unpaid answer, "U2" after ten and "U3" not at all, so the
    // number of unpaid answers cannot be what drops an order.
    const struct {
        const char* order;
        int unpaidAnswers;  // before the service names it paid; -1 never
        bool sent;
    } cases[] = {{"U1", 1, true}, {"U2", kManyAnswers, true}, {"U3", -1, false}};
    std::size_t received = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        int asked = 0;
        // Each round sets a new reply, because the counter it refers to lives for one round of the
        // loop.
        service.reply(
            "GET", AwardPayVC::kOrderStatusPath, [&asked, c](const testing::RecordedRequest&) {
                testing::FakeReply reply;
                ++asked;
                // With unpaidAnswers 1 the first question gets "-1" and the second "0"; with -1
                // the test is false however often it is asked.
                const bool paid = c.unpaidAnswers >= 0 && asked > c.unpaidAnswers;
                reply.body = R"({"errCode":200,"data":{"order_id":")" + std::string(c.order) +
                             R"(","status":")" + (paid ? "0" : "-1") + R"("}})";
                return reply;
            });
        // Puts the order in place directly, as keepPaidAward does for a payment that is not
        // confirmed.
        reporter.keepUnsent(kManID, c.order, chatter, "【红包】",
                            sys::Value::dictionary({{"action", "7"}, {"order_id", c.order}}),
                            false);
        imLoginOfTheSignedIn();
        // Eleven waits after the question at the login leave room for the eleven questions that
        // "U2" needs.
        for (int wait = 0; wait <= kManyAnswers; ++wait) {
            clock().advance(PaidOrders::kMaxDelay);
            AppWindowTest::settle();
        }
        if (c.sent) {
            // Ten unpaid answers make eleven questions. A twelfth would mean the order was still
            // being asked about after it was named paid.
            EXPECT_EQ(asked, c.unpaidAnswers + 1) << "asked until named paid, then no more";
            const auto sent = goddessReceives(++received);
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->ext()["order_id"].asString(), c.order);
        } else {
            EXPECT_GT(asked, kManyAnswers);
            ASSERT_EQ(reporter.orders().size(), 1u) << "kept however often named unpaid";
            // Lets the keeping time run out, then one more wait, so that a question already
            // planned can meet the expired order and drop it.
            clock().advance(PaidOrders::kKeptFor);
            AppWindowTest::settle();
            clock().advance(PaidOrders::kMaxDelay);
            AppWindowTest::settle();
            loop().runUntilIdle();
            EXPECT_EQ(inbox->messages.size(), received) << "never paid: nothing sent";
        }
        ASSERT_TRUE(loop().runUntil([&] { return reporter.reportsUnderWay() == 0; }));
        EXPECT_TRUE(reporter.orders().empty());
    }
}

// A red packet a kit said it paid, kept for the man: however often the service names it unpaid
// (its provider's notice comes later), it stays kept, also across a restart, is asked again at
// his every IM login, and goes out once the service names it paid, once.
TEST_F(PayloadFlowTest, AKeptOrderAKitPaidGoesOutAtAnIMLoginOnceTheServiceNamesItPaid) {
    auto& reporter = AwardSendReporter::sharedInstance();
    reporter.startObserving();
    const auto chat = openChat();
    std::string status = "-1";
    service.reply("GET", AwardPayVC::kOrderStatusPath, [&status](const testing::RecordedRequest&) {
        testing::FakeReply reply;
        reply.body = R"({"errCode":200,"data":{"order_id":"K1","status":")" + status + R"("}})";
        return reply;
    });
    reporter.keepUnsent(kManID, "K1", LianxuPushManger::chatIDForUserID(kPartnerID), "【红包】",
                        sys::Value::dictionary({{"action", "7"}, {"order_id", "K1"}}), false);
    // Tells PaidOrders that a kit reported this payment as made. That is the difference from the
    // test above, where no kit had spoken.
    PaidOrders::shared().kitPaid(kManID, "K1");
    for (int login = 0; login < 5; ++login) {
        const std::size_t asked = confirmations();
        imLoginOfTheSignedIn();
        AppWindowTest::settle();
        // Exactly one question per login, measured before the clock moves, so the timed questions
        // do not mix in.
        EXPECT_EQ(confirmations(), asked + 1) << "asked at his IM login";
        clock().advance(PaidOrders::kMaxDelay);
        AppWindowTest::settle();
    }
    loop().runUntilIdle();
    EXPECT_TRUE(inbox->messages.empty());
    ASSERT_EQ(reporter.orders().size(), 1u) << "kept";

    // The app stops: what it held in memory goes, the kept order stays.
    PaidOrders::shared().resetForTesting();
    // The order must survive from storage together with the fact that it is still unpaid for the
    // service.
    reporter.resetForTesting();
    reporter.startObserving();
    imLoginOfTheSignedIn();
    // Several waits after the restart, to show that neither time nor further unpaid answers drop
    // it within this span.
    for (int wait = 0; wait < 5; ++wait) {
        clock().advance(PaidOrders::kMaxDelay);
        AppWindowTest::settle();
    }
    ASSERT_EQ(reporter.orders().size(), 1u) << "still kept after a restart";
    EXPECT_TRUE(inbox->messages.empty());

    // From here the service names it paid, and the next login is what brings the question that
    // finds out.
    status = "0";
    imLoginOfTheSignedIn();
    const auto sent = goddessReceives(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->ext()["order_id"].asString(), "K1");
    ASSERT_TRUE(loop().runUntil([&] { return reporter.reportsUnderWay() == 0; }));
    // One more login and one more wait after the order is done, to show that neither sends it
    // again.
    imLoginOfTheSignedIn();
    clock().advance(PaidOrders::kMaxDelay);
    AppWindowTest::settle();
    EXPECT_EQ(inbox->messages.size(), 1u) << "once";
    EXPECT_TRUE(reporter.orders().empty());
}

TEST_F(PayloadFlowTest, APaymentWithoutAnOrderIdShowsTheFailureAndSendsNothing) {
    const auto chat = openChat();
    auto money = sys::ViewController::make<AwardMoneyVC>();
    // An amount screen over the chat, so the return to the chat can be seen even though nothing is
    // sent.
    navigator->pushViewController(money, false);
    // The empty order id takes the alert branch of awardPaid. The pop that follows is common to
    // both branches.
    chat->awardPaid("", "恭喜发财");
    loop().runUntilIdle();
    EXPECT_TRUE(shows(SmsListVC::kAwardFailed));
    finishTransitions();
    EXPECT_EQ(navigator->topViewController(), chat);
    settle(*chat);
    EXPECT_TRUE(texts(*chat).empty());
    EXPECT_EQ(reports(), 0u);
}

TEST_F(PayloadFlowTest, APeerWithoutRedPacketsGetsNoRedPacketScreen) {
    // Replaces the user record with one that lacks the red-packet flag, as an older app on her
    // side would have it.
    service.reply("GET", "/api/user/get_userinfo",
                  R"({"errCode":200,"data":{"uid":"2","nickname":"苏小暖","sex":0}})");
    const auto chat = openChat();
    chat->didClickSendAwardAction();
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    // Nickname from the record plus the fixed suffix. No screen is pushed, so the chat stays on
    // top.
    EXPECT_EQ(alerts.back()->title(), "苏小暖的版本暂不支持红包功能，赶快告诉她安装新版本吧");
    finishTransitions();
    EXPECT_EQ(navigator->topViewController(), chat);
}

TEST_F(PayloadFlowTest, AManTappingHisRedPacketSeesItsDetail) {
    // Status 1 would open the card for a goddess. The same value for a man has to lead to the
    // detail, so the role is what is tested here.
    service.reply("GET", SmsListVC::kAwardStatusPath,
                  R"({"errCode":200,"data":{"uid":"1001","nickname":"林默","price":"5.0",)"
                  R"("point":"50","msg":"买杯奶茶","order_id":"A1","status":1}})");
    const auto chat = openChat();
    // Sends without paying first, since the test needs only a red packet of his own to tap.
    chat->sendAwardMessge({{"order_id", "A1"}, {"msg", "买杯奶茶"}});
    const auto card = rowAt<SmsAwardRightCell>(*chat, 0);
    ASSERT_TRUE(card);
    card->cardButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return top<AwardResultVC>() != nullptr; }));
    const auto detail = top<AwardResultVC>();
    // Asking for the view loads it, and the labels are filled only after that.
    detail->view();
    EXPECT_EQ(detail->nicknameLabel()->text(), "林默的红包");
    EXPECT_EQ(detail->moneyLabel()->text(), "5.0 元");
    EXPECT_FALSE(onWindow<OpenAwardView>()) << "only a goddess opens a red packet";
}

// The goddess's phone is the signed-in one; the man's ("1001") is scripted.
class GoddessPayloadTest : public PayloadFlowTest {
protected:
    // The base has signed in the man, so the goddess is signed in over him, and the man gets a
    // client of his own on the same hub.
    void SetUp() override {
        PayloadFlowTest::SetUp();
        signInGoddess();
        loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID("2001"));
        manPhone = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        manPhone->addDelegate(manInbox);
        loginIM(*manPhone, LianxuPushManger::chatIDForUserID(kManID));
    }
    std::shared_ptr<SmsListVC> openChatWith(const std::string& uid, const std::string& name) {
        auto chat = sys::ViewController::make<SmsListVC>(uid, name, "");
        navigator->pushViewController(chat, false);
        settle(*chat);
        return chat;
    }
    // Sends from the man's client with the sender and target a real message has. Entries in extra
    // are set last and would replace either of them.
    void manSends(const std::string& text, sys::Dictionary extra) {
        sys::Dictionary ext{{"sender", sys::Dictionary{{"uid", kManID}, {"nickname", "林默"}}},
                            {"target", sys::Dictionary{{"uid", "2001"}}}};
        for (const auto& [key, value] : extra) ext.set(key, value);
        ChatSendHelper::sendTextMessageWithString(text, LianxuPushManger::chatIDForUserID("2001"),
                                                  false, false, sys::Value(ext), *manPhone);
    }

    std::unique_ptr<sys::IMClient> manPhone;
    std::shared_ptr<SummonTestInbox> manInbox = std::make_shared<SummonTestInbox>();
};

TEST_F(GoddessPayloadTest, ARequestGoesOutFromTheChatItNamesAndItsAnswerLightsOnlyThatChat) {
    // Opened first and so lying beneath: the chat that must neither send nor light up.
    const auto otherChat = openChatWith("1003", "陈川");
    const auto chat = openChatWith(kManID, "林默");
    // The goddess's branch: the item is posted with the partner's uid and comes back to this chat
    // as a request.
    chat->mensRequireViewSelectedItem("3");
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_SENDTOOLS, nullptr, sys::Value::dictionary({{"tool", "9"}, {"uid", kManID}}));
    settle(*chat);
    settle(*otherChat);
    EXPECT_EQ(texts(*chat), (std::vector<std::string>{"发来一个操作", "发来一个操作"}));
    EXPECT_TRUE(texts(*otherChat).empty());
    ASSERT_TRUE(loop().runUntil([&] { return manInbox->messages.size() == 2; }));
    EXPECT_EQ(manInbox->messages[0]->ext()["action"].asString(), "3");
    // The unknown code still produced a message with the same text, but nothing in it says what is
    // asked for.
    EXPECT_TRUE(manInbox->messages[1]->ext()["action"].isNone()) << "an unknown tool";

    // Both dots are put out first, so a lit one can only come from the answer that follows.
    for (const auto& screen : {chat, otherChat}) screen->refreshRightNavigationBar(false);
    manSends("我上传了2张个人照片：）", {{"finish", "3"}});
    ASSERT_TRUE(loop().runUntil([&] { return texts(*chat).size() == 3; }));
    const auto dot = [](const SmsListVC& screen) {
        return !screen.rightNavbar()->viewWithTag(SmsListVC::kRedDotTag)->isHidden();
    };
    EXPECT_TRUE(dot(*chat));
    EXPECT_FALSE(dot(*otherChat)) << "another man's chat";
}

TEST_F(GoddessPayloadTest, HerPicksAndOmnibusGoThroughTheCartAndBringHerBackToTheChat) {
    const auto chat = openChatWith(kManID, "林默");
    auto& cart = GoodsShoppingCartOfChat::sharedInstance();
    cart.setDelegate(std::static_pointer_cast<GoodsShoppingCartDelegate>(chat));
    for (const char* gid : {"11", "12", "13", "14", "15"}) {
        auto item = std::make_shared<GoodsItem>();
        item->setGid(gid);
        cart.saveGoods(item);
    }
    // An extra screen over the chat, so that coming back to the chat is an actual pop.
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    // The cart hands its goods to the chat, its delegate, and is empty afterwards, so the second
    // submit is the empty case.
    cart.submitShoppingCart();
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u);
    cart.submitShoppingCart();
    auto omnibus = std::make_shared<OmnibusModel>();
    omnibus->setJid("j7");
    omnibus->setPhoto("http://a/j7.png");
    cart.submitOmnibus(omnibus);
    finishTransitions();
    EXPECT_EQ(navigator->topViewController(), chat);
    settle(*chat);
    // Two messages from three submits, in the order in which they were made.
    EXPECT_EQ(texts(*chat), (std::vector<std::string>{"看看我帮你挑的5件衣服", "推荐给你一套搭配"}))
        << "an empty cart sends nothing";
    ASSERT_TRUE(loop().runUntil([&] { return manInbox->messages.size() == 2; }));
    EXPECT_EQ(manInbox->messages[0]->ext()["goods"].asString(), "11,12,13,14,15");
    EXPECT_EQ(manInbox->messages[1]->ext()["jid"].asString(), "j7");
    EXPECT_EQ(manInbox->messages[1]->ext()["photo"].asString(), "http://a/j7.png");
    // The height of the omnibus row, given by its parts: 24, 230 and 10 make 264.
    EXPECT_EQ(chat->heightForRowAtIndexPath(*chat->tableView(), {0, 1}), 24 + 230 + 10);
}

TEST_F(GoddessPayloadTest, HerToolsPanelLiesOnTheWindowWhileHerChatLivesAndHidesAfterAPick) {
    auto chat = openChatWith(kManID, "林默");
    chat->onProfileButtonClicked();
    clock().advance(1);
    loop().runUntilIdle();
    // Held weakly, so the test does not itself keep the panel alive and can see at the end that it
    // is gone.
    std::weak_ptr<ChatToolsOfGoddessView> panel = chat->goddessToolsView();
    ASSERT_TRUE(panel.lock());
    EXPECT_EQ(panel.lock()->superview().get(), window().get());
    EXPECT_TRUE(panel.lock()->show());
    EXPECT_EQ(panel.lock()->frame().x(), 0) << "it covers the window";
    EXPECT_EQ(panel.lock()->boyInfo()->userID(), kManID);

    // A screen over the chat: the panel fades out, shown all the same, and comes back after.
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    clock().advance(1);
    // Hidden from sight by its alpha alone. It still counts as shown, which is what brings it back
    // when the chat reappears.
    EXPECT_EQ(panel.lock()->alpha(), 0);
    EXPECT_TRUE(panel.lock()->show());
    GoodsShoppingCartOfChat::sharedInstance().setDelegate(
        std::static_pointer_cast<GoodsShoppingCartDelegate>(chat));
    // The cart is empty, so no message goes out, but the chat still hides the panel and comes back
    // to the front.
    GoodsShoppingCartOfChat::sharedInstance().submitShoppingCart();
    finishTransitions();
    clock().advance(1);
    EXPECT_EQ(navigator->topViewController(), chat);
    EXPECT_FALSE(panel.lock()->show()) << "a pick hides it";
    // The alpha is restored although the panel is hidden, so it is visible again the next time it
    // is shown.
    EXPECT_EQ(panel.lock()->alpha(), 1);

    // The chat goes: the panel leaves the window and hears no more requests.
    const std::size_t observers =
        sys::NotificationCenter::defaultCenter().observerCount(NOTI_TOOLS_SENDTOOLS);
    navigator->popViewControllerAnimated(false);
    // The last strong reference in the test. With it gone, the chat and the panel it owns can be
    // destroyed.
    chat.reset();
    finishTransitions();
    loop().runUntilIdle();
    EXPECT_FALSE(panel.lock()) << "nothing holds it";
    // Compared with the count before instead of a fixed number, since other observers of this name
    // may exist.
    EXPECT_LT(sys::NotificationCenter::defaultCenter().observerCount(NOTI_TOOLS_SENDTOOLS),
              observers);
}

TEST_F(GoddessPayloadTest, AWaitingRedPacketOpensOverTheWindowAnyOtherShowsItsDetail) {
    const auto chat = openChatWith(kManID, "林默");
    manSends("【红包】", {{"action", "7"}, {"order_id", "A1"}, {"msg", "买杯奶茶"}});
    // A red packet without an order id, to show that a tap on it asks the service nothing.
    manSends("【红包】", {{"action", "7"}, {"msg", "没有单号"}});
    ASSERT_TRUE(loop().runUntil([&] { return texts(*chat).size() == 2; }));
    const auto card = rowAt<SmsAwardLeftCell>(*chat, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), "买杯奶茶");
    EXPECT_EQ(card->actionLabel()->text(), "点击领取");

    rowAt<SmsAwardLeftCell>(*chat, 1)->cardButton()->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("GET", SmsListVC::kAwardStatusPath).empty()) << "no order id";

    // The same red packet under two statuses: "1" opens the card over the window, "2" pushes the
    // detail screen.
    for (const auto& [status, opens] : {std::pair{"1", true}, {"2", false}}) {
        SCOPED_TRACE(status);
        service.reply("GET", SmsListVC::kAwardStatusPath,
                      std::string(R"({"errCode":200,"data":{"nickname":"林默","point":"50",)") +
                          R"("order_id":"A1","status":")" + status + R"("}})");
        // The second round has the first one's request on record, so a higher count is waited for.
        const auto asked = service.requests("GET", SmsListVC::kAwardStatusPath).size();
        rowAt<SmsAwardLeftCell>(*chat, 0)->cardButton()->sendActions(
            sys::ControlEvent::TouchUpInside);
        ASSERT_TRUE(loop().runUntil([&] {
            return service.requests("GET", SmsListVC::kAwardStatusPath).size() > asked &&
                   (onWindow<OpenAwardView>() || top<AwardResultVC>());
        }));
        EXPECT_EQ(onWindow<OpenAwardView>() != nullptr, opens);
        EXPECT_EQ(top<AwardResultVC>() != nullptr, !opens);
        // The card would still be on the window in the second round, where its absence is checked.
        if (const auto open = onWindow<OpenAwardView>()) open->removeFromSuperview();
    }
}

}  // namespace
