#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace sys {

// The affiliate parameters a shown item carries, so that the mall credits the purchase.
struct TradeAffiliateParams {
    std::string pid;  // the affiliate id
    std::string subPid;
    std::string unionId;
    friend bool operator==(const TradeAffiliateParams&, const TradeAffiliateParams&) = default;
};

class ViewController;
class TradeItemService;

// The mall's affiliate trade kit: initialised asynchronously, it gives its item service, which
// shows a mall item by its open id with affiliate parameters and reports a purchase (or a
// failure) through the trade callbacks; it keeps a signed-in account of its own and takes back
// its own return URLs ("mallkit<app key>://..."). This implementation records what the app
// asked; tests end the initialisation and the trades with finishInit() and finishTrade(). In
// the demo a shown item is bought once the person confirms, and the kit's own thread reports
// the paid order.
class TradeKit {
public:
    using InitSuccess = BoundStep<void()>;
    using InitFailure = BoundStep<void(const Error& error)>;
    // The result of a purchase: {"paySuccessOrders": [...], "payFailedOrders": [...]}.
    using TradeSuccess = BoundStep<void(const Value& result)>;
    using TradeFailure = BoundStep<void(const Error& error)>;

    struct ShownItem {
        std::string openId;
        TradeAffiliateParams params;
        std::weak_ptr<ViewController> presenter;  // the screen its pages come from
        bool push = false;                        // pushed onto the presenter's stack
        std::int64_t itemType = 0;
    };

    static TradeKit& shared();
    TradeKit(const TradeKit&) = delete;
    TradeKit& operator=(const TradeKit&) = delete;

    // On by default, as in the kit.
    bool isCrashHandlerEnabled() const;
    void setCrashHandlerEnabled(bool enabled);

    // The app key is kept and never logged. The callbacks run on the main run loop.
    void asyncInit(std::string appKey, InitSuccess success, InitFailure failure);
    bool isInitialised() const;

    // The service that shows items: none until the initialisation has succeeded.
    std::shared_ptr<TradeItemService> itemService() const;
    std::vector<ShownItem> shownItems() const;

    // The kit's own account.
    bool isSignedIn() const;
    std::string signedInNick() const;
    std::string signedInUserId() const;

    // True for the kit's own return URLs ("mallkit<app key>://...", known once asyncInit ran).
    bool handleOpenURL(const std::string& url);
    std::vector<std::string> handledURLs() const;

    // ---- The kit's side.
    // Ends a pending initialisation: success without an error.
    void finishInit(std::optional<Error> error = std::nullopt);
    // Ends the trade of the item shown last: a result, or an error. The handlers run on the
    // calling thread, as the kit calls them on its own.
    void finishTrade(const Value& result, std::optional<Error> error = std::nullopt);
    void signIn(std::string nick, std::string userId = {});
    void signOut();

    // The end of the process (main thread, with the run loop stopped): the demo's thread, if
    // one is reporting a purchase, is joined.
    void shutdown();

    void resetForTesting();

private:
    friend class TradeItemService;
    TradeKit() = default;
    ~TradeKit();
    void showItem(ShownItem item, TradeSuccess success, TradeFailure failure);
    // In the demo a shown item is bought after the person confirms; the kit's own thread
    // reports the paid order.
    void buyInDemo(const std::string& openId);

    mutable std::mutex mutex_;
    bool crashHandlerEnabled_ = true;
    std::string appKey_;
    bool initialised_ = false;
    std::shared_ptr<TradeItemService> itemService_;
    std::optional<std::pair<InitSuccess, InitFailure>> pendingInit_;
    std::vector<ShownItem> shown_;
    std::optional<std::pair<TradeSuccess, TradeFailure>> pendingTrade_;
    std::string nick_;
    std::string userId_;
    std::string scheme_;
    std::thread demoThread_;
    std::vector<std::string> handledURLs_;
};

// The trade kit's item service (TradeKit::itemService()).
class TradeItemService {
public:
    // Shows the item `openId` of type `itemType` with the affiliate parameters: its pages are
    // pushed onto `presenter`'s navigation stack when `push`, else presented from `presenter`.
    // The success handler gets the trade result, the failure handler the error.
    void showItem(std::weak_ptr<ViewController> presenter, bool push, std::string openId,
                  std::int64_t itemType, TradeAffiliateParams params,
                  TradeKit::TradeSuccess success, TradeKit::TradeFailure failure);
};

}  // namespace sys
