#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "goods/detail/ALBBTradeModel.h"
#include "platform/foundation/Value.h"
#include "rewards/PaidOrders.h"

namespace sys {
class TradeItemService;
class ViewController;
}  // namespace sys
class GoodsItem;
class TJGoodsItem;

// The app's glue to the mall's affiliate trade kit: one manager per buy tap shows the item by
// its open id with the service's affiliate pid, reports the visit, and, when the kit reports a
// trade, the paid and failed orders (or, on failure, the kit's signed-in buyer, under the
// session that opened the goods only).
class TaokeManager : public std::enable_shared_from_this<TaokeManager> {
public:
    static constexpr const char* kVisitPath = "/api/counts/taobao";
    static constexpr const char* kPurchasePath = "/api/goods/tbcount";
    static constexpr const char* kBuyerPath = "/api/pub/user_tb";
    static constexpr const char* kOffShelf = "此商品已下架";
    static constexpr const char* kNoGoodsId = "未获取到商品ID";
    static constexpr const char* kNoParent = "没有父视图";
    static constexpr const char* kBought = "购买成功";
    // A trade the mall paid is kept for its buyer (PaidOrders, in the user defaults under this
    // key, a dot and his user id) until its report went out: at once while the session that
    // opened the goods stands, else, and after a failed report, at his next sign-in.
    static constexpr const char* kKeptTradesKey = PaidOrders::kKeptTradesKey;
    // The service's refusal of a report's own content (400, "内容过长": a field, or the whole
    // report, longer than it takes): the same report would be refused at every try.
    static constexpr std::int64_t kRefusedCode = 400;
    static constexpr const char* kReportTooLong = "内容过长";

    // Starts the kit's asynchronous initialisation; the outcome goes to the log only
    // ("初始化成功", or "初始化失败：" and the error).
    static void asyncTaokeLogin();
    // From now on, every session reports the trades kept for it: at its sign-in, the user's
    // under his own token; at a logout, those bought signed out, without one; at launch, those
    // of the session the launch restored (or the signed-out ones).
    static void startReportingKeptTrades();
    // Reports the trades kept for the session now whose report is not on its way. A report the
    // service refuses for its own content (refusesTheReport) is not sent again, logged; any
    // other failure (no answer, the service busy, a signature or a count of the day it refuses)
    // keeps the trade for the next session of its buyer.
    static void reportKeptTrades();
    static bool refusesTheReport(const sys::Error& error);
    // Keeps a purchase the web page saw (`record` may be null) for `buyer` ("" signed out) until
    // the service took its report; `taken` hears when it did, in this process.
    static void keepPageTrade(const std::string& buyer, const TJGoodsItem* record,
                              const std::string& orderId, std::function<void()> taken);

    // Whether the buy action can open the goods: an open id, or an http or https advertising
    // link. A buy button paints itself by this rule, so a link it would refuse shows as no link.
    static bool hasPurchaseLink(const GoodsItem& goods);

    // The buy action of the goods screens: off-shelf goods stop (with the alert when
    // `alerts`); goods with an open id go to the kit through a new manager, which is returned
    // for the screen to keep; goods with an http or https advertising link open the purchase
    // web page (over https); any other goods is called off the shelf too (when `alerts`).
    static std::shared_ptr<TaokeManager> buyGoods(
        const GoodsItem& goods, std::shared_ptr<TJGoodsItem> purchaseRecord,
        const std::shared_ptr<sys::ViewController>& screen, bool alerts);

    static std::shared_ptr<TaokeManager> create();

    const std::string& openID() const { return openID_; }
    void setOpenID(std::string id) { openID_ = std::move(id); }
    std::shared_ptr<sys::ViewController> parentVC() const { return parentVC_.lock(); }
    void setParentVC(std::weak_ptr<sys::ViewController> screen) { parentVC_ = std::move(screen); }
    const std::shared_ptr<TJGoodsItem>& model() const { return model_; }
    void setModel(std::shared_ptr<TJGoodsItem> record) { model_ = std::move(record); }
    const std::optional<ALBBTradeModel>& tradeData() const { return tradeData_; }
    // The kit's item service when the manager was made: none while the kit is not initialised.
    const std::shared_ptr<sys::TradeItemService>& itemService() const { return itemService_; }

    // Shows the item in the kit, reports the visit, the analytics event and the statistics hit.
    void showGoodsDetail();
    void showTaoKeItemDetailByOpenId();
    void requestScanRecord();

private:
    TaokeManager() = default;

    std::shared_ptr<sys::TradeItemService> itemService_;
    std::optional<ALBBTradeModel> tradeData_;
    std::string openID_;
    std::weak_ptr<sys::ViewController> parentVC_;
    std::shared_ptr<TJGoodsItem> model_;
};
