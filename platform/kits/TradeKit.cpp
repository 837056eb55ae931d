/*
 * Keeps one shared kit whose requests are stored as pairs of handlers and ended later by
 * finishInit or finishTrade. Those two take the pair out under the mutex and call a handler after
 * releasing it, so a request is answered at most once and a handler may call back into the kit. A
 * successful initialisation unlocks the item service, whose showItem leads back here to record the
 * item and wait for its trade. In demo mode the kit ends its own requests: the initialisation from
 * the run loop, a confirmed purchase from a separate thread.
 */
#include "platform/kits/TradeKit.h"

#include <pthread.h>

#include <utility>

#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"

namespace sys {

TradeKit& TradeKit::shared() {
    // The initialiser runs once even if threads race for the first call, so the reset hook is
    // registered once along with the instance.
    static TradeKit& instance = []() -> TradeKit& {
        static TradeKit kit;
        TestReset::add([] { kit.resetForTesting(); });
        return kit;
    }();
    return instance;
}

bool TradeKit::isCrashHandlerEnabled() const {
    std::lock_guard lock(mutex_);
    return crashHandlerEnabled_;
}

void TradeKit::setCrashHandlerEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    crashHandlerEnabled_ = enabled;
}

void TradeKit::asyncInit(std::string appKey, InitSuccess success, InitFailure failure) {
    {
        std::lock_guard lock(mutex_);
        // Built before the key is moved away on the next line. Key "2318" gives "mallkit2318"; an
        // empty key gives an empty scheme, which makes handleOpenURL refuse every URL.
        scheme_ = appKey.empty() ? std::string() : "mallkit" + appKey;
        appKey_ = std::move(appKey);
        pendingInit_.emplace(std::move(success), std::move(failure));
    }
    if (!KitDemoMode::isOn()) return;
    // Posting keeps the handlers from running inside asyncInit, before its caller has finished its
    // own setup. Outside demo mode the request stays pending until finishInit is called.
    RunLoop::main().post(unbound([] {
        KitDemoMode::log("trade kit", "initialised");
        TradeKit::shared().finishInit();
    }));
}

bool TradeKit::isInitialised() const {
    std::lock_guard lock(mutex_);
    return initialised_;
}

std::shared_ptr<TradeItemService> TradeKit::itemService() const {
    std::lock_guard lock(mutex_);
    // The flag decides, not the pointer: the service object outlives a reset, but it is handed out
    // only while the kit counts as initialised.
    return initialised_ ? itemService_ : nullptr;
}

void TradeItemService::showItem(std::weak_ptr<ViewController> presenter, bool push,
                                std::string openId, std::int64_t itemType,
                                TradeAffiliateParams params, TradeKit::TradeSuccess success,
                                TradeKit::TradeFailure failure) {
    // The braces fill ShownItem in the order of its fields, which differs from the order of the
    // parameters here. The service holds no state, so the shared kit does all the recording.
    TradeKit::shared().showItem(
        {std::move(openId), std::move(params), std::move(presenter), push, itemType},
        std::move(success), std::move(failure));
}

void TradeKit::showItem(ShownItem item, TradeSuccess success, TradeFailure failure) {
    // Copied first, because the item is moved into the list before the demo needs its id.
    const std::string openId = item.openId;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::move(item));
        // There is one slot for a pending trade while shown_ keeps growing, so a result belongs to
        // the item shown last.
        pendingTrade_.emplace(std::move(success), std::move(failure));
    }
    if (KitDemoMode::isOn()) buyInDemo(openId);
}

void TradeKit::buyInDemo(const std::string& openId) {
    KitDemoMode::log("trade kit", "showing item " + openId);
    KitDemoMode::confirm("购买", "用演示账号购买这件商品？", unbound([openId] {
                             TradeKit& kit = TradeKit::shared();
                             // Only the main thread touches the demo thread; the last one has
                             // reported by now or reports before the next starts.
                             if (kit.demoThread_.joinable()) kit.demoThread_.join();
                             {
                                 std::lock_guard lock(kit.mutex_);
                                 // A buyer who is already signed in keeps their account; the demo
                                 // one only fills the gap.
                                 if (kit.nick_.empty()) {
                                     kit.nick_ = "demo_buyer";
                                     kit.userId_ = "2088000000000001";
                                 }
                             }
                             // A mall's order number is its alone, across launches too: the
                             // app counts an order already reported as the same purchase.
                             const std::string order =
                                 "DEMO" + Random::unguessableHex(8) + "-" + openId;
                             // The order is captured by value because the thread outlives this
                             // callback. For item "AAF7" it reads "DEMO", random hex digits, then
                             // "-AAF7".
                             kit.demoThread_ = std::thread([order] {
                                 KitDemoMode::log("trade kit", "paid order " + order);
                                 TradeKit::shared().finishTrade(Value::dictionary(
                                     {{"paySuccessOrders", Value::array({Value(order)})},
                                      {"payFailedOrders", Value::array()}}));
                             });
                             ::pthread_setname_np(kit.demoThread_.native_handle(), "trade-demo");
                         }),
                         unbound([] {
                             // Declining ends the trade through the failure handler, on the thread
                             // that runs this callback, so the request does not stay pending.
                             TradeKit::shared().finishTrade({}, Error{"已取消", 1});
                         }));
}

TradeKit::~TradeKit() {
    // Destroying a joinable thread terminates the program, so one that was not joined by shutdown
    // is waited for here.
    if (demoThread_.joinable()) demoThread_.join();
}

std::vector<TradeKit::ShownItem> TradeKit::shownItems() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

bool TradeKit::isSignedIn() const {
    std::lock_guard lock(mutex_);
    // The nick alone decides. The user id may be empty for a signed-in account, as signIn defaults
    // it.
    return !nick_.empty();
}

std::string TradeKit::signedInNick() const {
    std::lock_guard lock(mutex_);
    return nick_;
}

std::string TradeKit::signedInUserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

bool TradeKit::handleOpenURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    if (scheme_.empty() || !url.starts_with(scheme_ + "://")) return false;
    handledURLs_.push_back(url);
    return true;
}

std::vector<std::string> TradeKit::handledURLs() const {
    std::lock_guard lock(mutex_);
    return handledURLs_;
}

void TradeKit::finishInit(std::optional<Error> error) {
    std::optional<std::pair<InitSuccess, InitFailure>> pending;
    {
        std::lock_guard lock(mutex_);
        // Emptying the slot under the lock makes a second call find nothing and return without
        // effect, even when two threads finish at once.
        pending = std::exchange(pendingInit_, std::nullopt);
        if (pending && !error) {
            initialised_ = true;
            // Created at the first success and reused afterwards, so pointers handed out earlier
            // stay equal to later ones.
            if (!itemService_) itemService_ = std::make_shared<TradeItemService>();
        }
    }
    if (!pending) return;
    if (error) {
        // Either handler may be null, in which case that outcome passes silently.
        if (pending->second) pending->second(*error);
    } else if (pending->first) {
        pending->first();
    }
}

void TradeKit::finishTrade(const Value& result, std::optional<Error> error) {
    std::optional<std::pair<TradeSuccess, TradeFailure>> pending;
    {
        std::lock_guard lock(mutex_);
        // Taken out before the call, so a handler that shows another item stores its new pair in
        // an empty slot rather than having it cleared afterwards.
        pending = std::exchange(pendingTrade_, std::nullopt);
    }
    if (!pending) return;
    if (error) {
        if (pending->second) pending->second(*error);
    } else if (pending->first) {
        pending->first(result);
    }
}

void TradeKit::signIn(std::string nick, std::string userId) {
    std::lock_guard lock(mutex_);
    nick_ = std::move(nick);
    userId_ = std::move(userId);
}

void TradeKit::signOut() {
    std::lock_guard lock(mutex_);
    nick_.clear();
    userId_.clear();
}

void TradeKit::shutdown() {
    // No lock is taken: the thread object belongs to the main thread, and holding the mutex would
    // block the purchase being reported. After this the destructor has nothing left to join.
    if (demoThread_.joinable()) demoThread_.join();
}

void TradeKit::resetForTesting() {
    // Must come before the lock, because the demo thread needs the mutex to finish; waiting for it
    // with the mutex held would deadlock. It also lets a late purchase report land before the
    // state is cleared.
    if (demoThread_.joinable()) demoThread_.join();
    std::lock_guard lock(mutex_);
    crashHandlerEnabled_ = true;
    appKey_.clear();
    initialised_ = false;
    pendingInit_.reset();
    shown_.clear();
    pendingTrade_.reset();
    nick_.clear();
    userId_.clear();
    scheme_.clear();
    handledURLs_.clear();
}

}  // namespace sys
