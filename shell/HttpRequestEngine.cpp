/*
 * Sends the app's HTTP requests and turns replies into callbacks. Requests gain a token, versions
 * and a signature, except uploads, which send their form as given. On the shared client,
 * replyHandlers wraps the caller's blocks and handleReply sorts each reply by errCode into
 * success, expired login or failure. requestWithUrl instead gives each request its own client and
 * passes the reply on without looking at errCode. The session is captured at sending and consulted
 * at the reply; the ended block runs last, even if nobody else is told. mutex_ guards the client
 * pointer, the one-shot map and its id counter.
 */
#include "shell/HttpRequestEngine.h"

#include <utility>
#include <vector>

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "rewards/CoinAnimationView.h"
#include "rewards/ShareModel.h"
#include "shell/AppDelegate.h"
#include "shell/QYLaunchUrlView.h"
#include "shell/TNDataWrapper.h"
#include "shell/XAuthSign.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

// The two codes are values of a reply's errCode; the delays below are in seconds.
constexpr std::int64_t kSuccessCode = 200;
constexpr std::int64_t kLoginExpiredCode = 1;
constexpr double kLogoutDelay = 1.5;
constexpr double kPromotionDelay = 2;
constexpr double kPromotionDelayAfterCoins = 4;

// The app's and the system's versions of now, where the parameters carry none yet.
void addMissingVersions(sys::Dictionary& params) {
    // A version the caller has set itself is kept.
    if (!params.contains("version")) setObjectOrNil(params, "version", GlobalConfig::appVersion());
    if (!params.contains("sys_ver")) {
        setObjectOrNil(params, "sys_ver", GlobalConfig::systemVersion());
    }
}

// Built once and shared by reference; a caller that wants more types must extend a copy, as
// requestWithUrl does.
const std::vector<std::string>& apiContentTypes() {
    static const std::vector<std::string> types{"application/json", "text/json", "text/javascript",
                                                "text/html"};
    return types;
}

// The key window, or the view of the root navigation stack when no window is key.
sys::ViewPtr hintHostView() {
    if (auto window = sys::Application::shared().keyWindow()) return window;
    if (const auto navigator = AppDelegate::currentRootNavigator()) return navigator->view();
    return nullptr;
}

// The reward reactions of a GET reply's "common" part: the coin animation for points, the
// promotion pop-up 2 s later (4 s after coins). Every reply adds its own; replies in quick
// succession stack, and each closes on its own. They belong to the session the request went
// out under: once it has ended, the reply shows nobody anything.
void showCommonRewards(const sys::Value& reply, const Session& sentUnder) {
    // Asked again here although handleReply has checked its addressee, because the completion
    // block runs in between and may itself have ended the session.
    if (!sentUnder.stands()) return;
    const sys::Value& common = reply["common"];
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(common)) return;
    const auto window = sys::Application::shared().keyWindow();
    if (!window) return;

    double delay = kPromotionDelay;
    // Points count only as a non-empty string; a reply with a number here shows no coins and keeps
    // the 2 s delay.
    if (GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(common["point"])) {
        const auto coins = sys::View::make<CoinAnimationView>(window->bounds());
        window->addSubview(coins);
        coins->showCoinAnimationWithAwardNumber(common["point"],
                                                GlobalConfig::convertToString(common["point_msg"]));
        delay = kPromotionDelayAfterCoins;
    }
    const sys::Value& info = common["url_info"];
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(info)) return;
    auto model = std::make_shared<ShareModel>();
    model->setLinkUrl(GlobalConfig::convertToString(info["share_url"]));
    model->setImageUrl(GlobalConfig::convertToString(info["share_image"]));
    model->setTitle(GlobalConfig::convertToString(info["share_title"]));
    model->setContent(GlobalConfig::convertToString(info["share_content"]));
    // The pop-up needs both a link to share and its own picture. That picture is imageurl, whereas
    // share_image goes into the share model, so a reply with share_image alone shows no pop-up.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(info["share_url"]) ||
        !GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(info["imageurl"])) {
        return;
    }
    const auto popUp = sys::View::make<QYLaunchUrlView>(
        window->bounds(), info["imageurl"].asString(), std::move(model));
    window->addSubview(popUp);
    // The session goes along because the check at the top of this function says nothing about the
    // moment when the delay is over.
    popUp->showLaunchViewWithDelay(delay, sentUnder);
}

// The one ending of a request, shared by its handlers: the first to call it takes it.
class Ending {
public:
    // The block sits behind a shared pointer so that copies of an Ending, one in each handler,
    // empty the same slot.
    explicit Ending(RequestEndBlock block)
        : block_(std::make_shared<RequestEndBlock>(std::move(block))) {}
    void operator()() const {
        // The slot is emptied before the block runs, so a call made from inside the block finds
        // nothing and does not run it twice. An empty block is skipped.
        if (const RequestEndBlock block = std::exchange(*block_, nullptr)) block();
    }

private:
    std::shared_ptr<RequestEndBlock> block_;
};

// Whether the parameters as sent hold a login token.
bool carriesToken(const sys::Value& params) {
    const sys::Value& token = params["token"];
    // A null token and an empty string both count as signed out.
    return token.isString() && !token.asString().empty();
}

void popRootNavigatorToRoot() {
    if (const auto navigator = AppDelegate::currentRootNavigator()) {
        navigator->popToRootViewControllerAnimated(true);
    }
}

}  // namespace

HttpRequestEngine& HttpRequestEngine::sharedInstance() {
    static HttpRequestEngine instance;
    // A static initialiser runs once, so the reset is registered on the first call only; the comma
    // expression merely supplies a value to store.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { instance.resetForTesting(); }), true);
    return instance;
}

// Builds the shared client on first use, with the API host configured at that moment; a later
// change of host is not picked up until a reset. The lock covers only the creation: callers use
// the returned reference after it is released, so it must not be held across resetForTesting,
// which destroys the client.
sys::HttpClient& HttpRequestEngine::manager() {
    std::lock_guard lock(mutex_);
    if (!manager_) {
        manager_ = std::make_unique<sys::HttpClient>(sys::Config::shared().apiHost());
        manager_->setAcceptableContentTypes(apiContentTypes());
        manager_->setNetworkActivityHandler([](bool active) {
            sys::Application::shared().setNetworkActivityIndicatorVisible(active);
        });
    }
    return *manager_;
}

// Drops the shared client and the one-shot clients; the next call of manager() builds a new one.
// The id counter runs on, so a removal still queued from before the reset cannot hit a client
// added after it.
void HttpRequestEngine::resetForTesting() {
    std::unique_ptr<sys::HttpClient> manager;
    std::map<std::uint64_t, std::unique_ptr<sys::HttpClient>> oneShotClients;
    {
        std::lock_guard lock(mutex_);
        manager = std::move(manager_);
        oneShotClients = std::move(oneShotClients_);
        // A moved-from map is valid but not guaranteed to be empty.
        oneShotClients_.clear();
    }
    // The clients are destroyed here, outside the lock: they cancel what they still run.
}

// Returns a signed copy and leaves the caller's dictionary untouched. Parameters that are no
// dictionary are treated as empty. The token and device_os are set whatever the caller passed,
// while the versions are only filled in when absent.
sys::DictionaryPtr HttpRequestEngine::addPublicParams(const sys::Value& params) {
    auto signedParams = std::make_shared<sys::Dictionary>();
    if (const auto given = params.asDictionary()) *signedParams = *given;
    signedParams->setMutable(true);

    sys::Value token;
    if (const auto user = UserCenter::sharedInstance().currentUserInfo()) {
        token = user->accessToken();
    }
    setObjectOrNil(*signedParams, "token", token);
    setObjectOrNil(*signedParams, "device_os", "ios");
    addMissingVersions(*signedParams);
    // Signing comes last, when the token, device and version entries are in place; an entry added
    // after this line would not be there for the signature.
    XAuthSign::encryptionWithValueParams(*signedParams);
    return signedParams;
}

// Like addPublicParams this works on a copy, but it adds neither token nor signature.
sys::Value HttpRequestEngine::withVersions(const sys::Value& params) {
    auto versioned = std::make_shared<sys::Dictionary>();
    if (const auto given = params.asDictionary()) *versioned = *given;
    versioned->setMutable(true);
    addMissingVersions(*versioned);
    return sys::Value(versioned);
}

std::shared_ptr<RequestOperation> HttpRequestEngine::makeRequestFromUrl(
    std::string_view path, std::int64_t method, std::int64_t type, const sys::Value& params,
    const std::shared_ptr<const void>& observer, RequestSuccessBlock completion,
    RequestFailBlock fail, RequestEndBlock ended) {
    // No lasting reason is given, so the reply is meant for the session current at this moment.
    return sendRequest(path, method, type, params, Addressee{Session::current(), std::nullopt},
                       observer, std::move(completion), std::move(fail), std::move(ended));
}

std::shared_ptr<RequestOperation> HttpRequestEngine::makeLastingRequestFromUrl(
    LastingRequest why, std::string_view path, std::int64_t method, const sys::Value& params,
    RequestSuccessBlock completion, RequestFailBlock fail, RequestEndBlock ended) {
    // Type 0 and a null observer: such a request belongs to no screen, and the reason given
    // travels in the addressee, which decides at the reply whether it is still heard.
    return sendRequest(path, method, 0, params, Addressee{Session::current(), why}, nullptr,
                       std::move(completion), std::move(fail), std::move(ended));
}

std::shared_ptr<RequestOperation> HttpRequestEngine::sendRequest(
    std::string_view path, std::int64_t method, std::int64_t type, const sys::Value& params,
    Addressee addressee, const std::shared_ptr<const void>& observer,
    RequestSuccessBlock completion, RequestFailBlock fail, RequestEndBlock ended) {
    const sys::Value signedParams = addPublicParams(params);
    // Read from the signed parameters, not the caller's, because the token is only added there.
    // handleReply needs it to tell an expired login from a request sent signed out.
    addressee.carriedToken = carriesToken(signedParams);

    // A method other than kGet goes out as a POST, but the operation keeps the number as given,
    // and it is that number the cancel methods compare with kPost.
    const RequestKind kind = method == kGet ? RequestKind::Get : RequestKind::Post;
    auto [onSuccess, onFailure] = replyHandlers(kind, std::move(addressee), std::move(completion),
                                                std::move(fail), std::move(ended));
    sys::HttpClient& client = manager();
    std::shared_ptr<RequestOperation> operation =
        kind == RequestKind::Get
            ? client.get(path, signedParams, std::move(onSuccess), std::move(onFailure))
            : client.post(path, signedParams, std::move(onSuccess), std::move(onFailure));

    // cancelTaskByObserver finds the operation by this observer and by the method set next.
    operation->setObserver(observer);
    operation->setRequestMethod(method);
    operation->setRequestType(type);
    return operation;
}

// Sends the form without public parameters or signature, so a token is present only if the caller
// put it there. The caller gets no operation back and learns the outcome through its blocks.
void HttpRequestEngine::makeRequestOfFilePostFromUrl(std::string_view path,
                                                     const sys::Value& params,
                                                     const sys::HttpClient::BodyBuilder& bodyBlock,
                                                     RequestSuccessBlock completion,
                                                     RequestFailBlock fail, RequestEndBlock ended) {
    const sys::Value formParams = params.isDictionary() ? params : sys::Value();
    auto [onSuccess, onFailure] = replyHandlers(
        RequestKind::Upload, Addressee{Session::current(), std::nullopt, carriesToken(formParams)},
        std::move(completion), std::move(fail), std::move(ended));
    manager().postMultipart(path, formParams, bodyBlock, std::move(onSuccess),
                            std::move(onFailure));
}

// Cancels the observer's requests on the shared client, except POSTs, which run on. Requests made
// by requestWithUrl have clients of their own and are not reached from here.
void HttpRequestEngine::cancelTaskByObserver(const std::weak_ptr<const void>& observer) {
    manager().cancelOperations([&observer](const RequestOperation& operation) {
        if (!operation.isObservedBy(observer) || operation.requestMethod() == kPost) return false;
        sys::Log::write("Task canceled");
        return true;
    });
}

void HttpRequestEngine::cancelTaskByCategory(std::string_view category) {
    manager().cancelOperations([category](const RequestOperation& operation) {
        return operation.category() == category && operation.requestMethod() != kPost;
    });
}

// Sends one request to a full URL through a client without the API host. The parameters are signed
// as usual, but the reply goes to the caller as it came: no errCode check, no rewards, no handling
// of an expired login.
std::shared_ptr<RequestOperation> HttpRequestEngine::requestWithUrl(
    std::string_view url, const sys::Value& params, std::int64_t method,
    RequestSuccessBlock success, RequestFailBlock fail, RequestEndBlock ended) {
    const sys::Value signedParams = addPublicParams(params);

    auto client = std::make_unique<sys::HttpClient>();
    // A copy, so that text/plain is not added to the list the shared client uses.
    auto types = apiContentTypes();
    types.emplace_back("text/plain");
    client->setAcceptableContentTypes(std::move(types));

    HttpRequestEngine& engine = sharedInstance();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(engine.mutex_);
        id = engine.nextOneShotId_++;
    }
    // The client goes once its request has ended, after the callback has returned.
    auto forget = [id] {
        postLasting(LastingStep::OneShotClientGone,
                    [id] { sharedInstance().forgetOneShotClient(id); });
    };
    const Ending ending(std::move(ended));
    // The session is captured now, while the request is being sent. If it has ended by the time of
    // the reply, the success block is skipped but the ended block still runs.
    sys::HttpSuccess onSuccess =
        [success = std::move(success), forget, ending, sentUnder = Session::current()](
            const std::shared_ptr<RequestOperation>& operation, const sys::Value& reply) {
            forget();
            if (success && sentUnder.stands()) success(operation, reply);
            ending();
        };
    sys::HttpFailure onFailure =
        [fail = std::move(fail), forget, ending, sentUnder = Session::current()](
            const std::shared_ptr<RequestOperation>& operation, const sys::Error&) {
            forget();
            if (fail && sentUnder.stands()) {
                // The transport's own error is dropped; the caller gets the fixed text and code,
                // as with failures on the shared client.
                fail(operation, sys::Error{kLoadFailedText, kTransportFailureCode});
            }
            ending();
        };
    std::shared_ptr<RequestOperation> operation =
        method == kGet
            ? client->get(url, signedParams, std::move(onSuccess), std::move(onFailure))
            : client->post(url, signedParams, std::move(onSuccess), std::move(onFailure));

    std::lock_guard lock(engine.mutex_);
    // Moving the pointer leaves the client object where it is, so the request already started is
    // undisturbed. From here on the map keeps the client alive until forgetOneShotClient or a
    // reset.
    engine.oneShotClients_.emplace(id, std::move(client));
    return operation;
}

void HttpRequestEngine::forgetOneShotClient(std::uint64_t id) {
    // Declared outside the locked block, so the client is destroyed after mutex_ has been
    // released.
    std::unique_ptr<sys::HttpClient> client;
    {
        std::lock_guard lock(mutex_);
        const auto it = oneShotClients_.find(id);
        // The id may be gone already, for instance when a reset has emptied the map.
        if (it == oneShotClients_.end()) return;
        client = std::move(it->second);
        oneShotClients_.erase(it);
    }
}

void HttpRequestEngine::showRequestUrlWithUrl(std::string_view path, const sys::Value& params,
                                              bool baseUrl) {
    std::string text;
    if (baseUrl) text += sharedInstance().manager().baseUrl() + "/";
    text += path;
    const auto dictionary = params.asDictionary();
    if (!dictionary || dictionary->empty()) return;
    text += '?';
    for (const auto& [key, value] : *dictionary) {
        text += key + "=" + GlobalConfig::convertToString(value) + "&";
    }
    text.pop_back();
}

// Wraps the caller's blocks into the pair the client expects. Both handlers hold copies of one
// Ending, so the ended block runs once, after the other blocks, and also when the addressee no
// longer hears the reply.
std::pair<sys::HttpSuccess, sys::HttpFailure> HttpRequestEngine::replyHandlers(
    RequestKind kind, Addressee addressee, RequestSuccessBlock completion, RequestFailBlock fail,
    RequestEndBlock ended) {
    const Ending ending(std::move(ended));
    // Built first because it copies addressee and fail; the success handler below moves them away.
    sys::HttpFailure onFailure = [kind, addressee, fail, ending](
                                     const std::shared_ptr<RequestOperation>& operation,
                                     const sys::Error&) {
        if (addressee.hearsTheReply()) failTransport(kind, operation, fail);
        ending();
    };
    sys::HttpSuccess onSuccess = [kind, addressee = std::move(addressee),
                                  completion = std::move(completion), fail = std::move(fail),
                                  ending](const std::shared_ptr<RequestOperation>& operation,
                                          const sys::Value& reply) {
        handleReply(kind, addressee, operation, reply, completion, fail);
        ending();
    };
    return {std::move(onSuccess), std::move(onFailure)};
}

// Sorts a reply that arrived. 200 goes to completion, 1 to expireLogin and other codes to fail.
// For code 1 neither completion nor fail is called, so a caller that must tidy up in every case
// has to do it in its ended block.
void HttpRequestEngine::handleReply(RequestKind kind, const Addressee& addressee,
                                    const std::shared_ptr<RequestOperation>& operation,
                                    const sys::Value& reply, const RequestSuccessBlock& completion,
                                    const RequestFailBlock& fail) {
    const Session& sentUnder = addressee.sentUnder;
    if (!addressee.hearsTheReply()) return;
    // An array or a bare value is no envelope: treat it like any other unreadable reply.
    if (!reply.isDictionary()) {
        failTransport(kind, operation, fail);
        return;
    }
    const TNDataWrapper envelope = TNDataWrapper::dataWrapperWithObject(reply);
    const std::int64_t code = envelope.getIntegerForKey("errCode");
    const std::string message = GlobalConfig::convertToString(envelope.getObjectForKey("errMsg"));

    if (code == kSuccessCode) {
        if (completion) completion(operation, reply);
        // Rewards follow the completion block and come with GET replies only.
        if (kind == RequestKind::Get) showCommonRewards(reply, sentUnder);
        return;
    }
    if (code == kLoginExpiredCode) {
        // The token that expired was the ended session's: whoever is signed in now keeps theirs.
        // A request sent without a token (signed out) had no login to expire: nobody is told so.
        if (sentUnder.stands() && addressee.carriedToken) expireLogin(kind, sentUnder, message);
        return;
    }
    if (!fail) return;
    // With errCode 500 and an empty errMsg, a POST reports the fixed text with
    // kTransportFailureCode, so the 500 is lost; a GET or an upload reports the empty text with
    // 500.
    if (kind == RequestKind::Post && message.empty()) {
        fail(operation, sys::Error{kLoadFailedText, kTransportFailureCode});
    } else {
        fail(operation, sys::Error{message, code});
    }
}

// Reports a request that failed on the way or brought back something unreadable. Uploads have a
// text of their own, and the code is the same for each kind.
void HttpRequestEngine::failTransport(RequestKind kind,
                                      const std::shared_ptr<RequestOperation>& operation,
                                      const RequestFailBlock& fail) {
    if (!fail) return;
    const char* text = kind == RequestKind::Upload ? kSubmitFailedText : kLoadFailedText;
    fail(operation, sys::Error{text, kTransportFailureCode});
}

// Shows the server's message at once and logs out 1.5 s later, which leaves time to read it. Until
// then further expired replies of the same session can come through here, and each schedules its
// own logout.
void HttpRequestEngine::expireLogin(RequestKind kind, const Session& expired,
                                    const std::string& message) {
    if (const sys::ViewPtr host = hintHostView()) LoadingHud::showError(message, host);
    // The logout is bound to the session that expired, not to whichever one is current when the
    // timer fires.
    sys::RunLoop::main().postAfter(kLogoutDelay,
                                   expired.bind([] { UserCenter::sharedInstance().logout(); }));
    // This happens immediately, ahead of the delayed logout. An expired GET leaves the navigation
    // stack as it is.
    if (kind != RequestKind::Get) popRootNavigatorToRoot();
}
