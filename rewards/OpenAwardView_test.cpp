#include "rewards/OpenAwardView.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "shell/AppWindowTest.h"
#include "shell/HttpRequestEngine.h"

namespace {

class OpenAwardViewTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        service.reply("GET", OpenAwardView::kAcceptPath, R"({"errCode":200,"data":{}})");
        service.reply("GET", OpenAwardView::kOrderPath,
                      R"({"errCode":200,"data":{"uid":"1001","nickname":"林默","price":"5.0",)"
                      R"("point":"50","msg":"晚安","order_id":"RP3","status":"2",)"
                      R"("hint":"红包已领取，积分已存入你的账户"}})");
    }
    std::shared_ptr<OpenAwardView> card() {
        auto model = std::make_shared<AwardResultModel>();
        model->orderID = "RP3";
        model->alertMessage = "红包等待领取";
        model->result = 1;
        model->user = std::make_shared<UserInfo>();
        auto view = sys::View::make<OpenAwardView>(model);
        delegate->window()->addSubview(view);
        return view;
    }
};

TEST_F(OpenAwardViewTest, OpeningShowsTheRedPacketAsTheServiceReportsItAfterwards) {
    const auto open = card();
    open->onClickOpen();
    open->onClickOpen();  // a second tap while the first is under way
    settle();
    clock().advance(1);  // the push's animation
    loop().runUntilIdle();
    EXPECT_EQ(service.requests("GET", OpenAwardView::kAcceptPath).size(), 1u);
    EXPECT_EQ(service.requests("GET", OpenAwardView::kOrderPath).at(0).queryValue("order_id"),
              "RP3");
    const auto detail = std::dynamic_pointer_cast<AwardResultVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model()->result, 2);
    EXPECT_EQ(detail->model()->alertMessage, "红包已领取，积分已存入你的账户");
    EXPECT_EQ(open->superview(), nullptr) << "the card went";
}

TEST_F(OpenAwardViewTest, AFailedOpeningKeepsTheCardAndMayBeTriedAgain) {
    service.reply("GET", OpenAwardView::kAcceptPath, R"({"errCode":400,"errMsg":"红包已领取"})");
    const auto open = card();
    open->onClickOpen();
    settle();
    EXPECT_NE(open->superview(), nullptr);
    EXPECT_NE(delegate->window()->findByText("红包已领取"), nullptr);
    open->onClickOpen();
    settle();
    EXPECT_EQ(service.requests("GET", OpenAwardView::kAcceptPath).size(), 2u);
    EXPECT_TRUE(service.requests("GET", OpenAwardView::kOrderPath).empty());
}

}  // namespace
