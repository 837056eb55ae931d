#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// A response of the WeChat app, read from the URL it opens this app with.
struct WeChatResponse {
    enum class Kind { Auth, Pay, Message };
    // errCode values of the responses.
    static constexpr std::int64_t kSuccess = 0;
    static constexpr std::int64_t kCommonError = -1;
    static constexpr std::int64_t kUserCancel = -2;

    Kind kind = Kind::Message;
    std::int64_t errCode = kSuccess;
    std::string code;       // Auth: the authorisation code
    std::string state;      // Auth: the state the request carried
    std::string returnKey;  // Pay
};

class WeChatKitDelegate {
public:
    virtual ~WeChatKitDelegate() = default;
    virtual void onResp(const WeChatResponse& response) { (void)response; }
};

struct WeChatPayRequest {
    std::string openId;  // the app id the payment is for
    std::string partnerId;
    std::string prepayId;
    std::string package;
    std::string nonceStr;
    std::int64_t timeStamp = 0;
    std::string sign;
};

// WeChat's app kit: registered with the app id, it sends authorisation and payment requests
// to the WeChat app, which answers by opening "<app id>://..." (hosts "oauth", "pay" and
// "share"); handleOpenURL reads that answer and tells the delegate. This implementation records
// the requests; tests answer them by handing such a URL to the app. In demo mode the kit answers
// itself through the app's open-URL callback: authorisation is approved for the demo account,
// a payment asks the person to confirm first. A pay response carries the request's prepay id as
// its return key, so the app can tell which payment it answers.
class WeChatKit {
public:
    static constexpr const char* kDemoAuthCode = "demo-wechat-auth-code";
    static constexpr double kDemoAnswerDelay = 0.5;

    struct AuthRequest {
        std::string scope;
        std::string state;
    };

    static WeChatKit& shared();
    WeChatKit(const WeChatKit&) = delete;
    WeChatKit& operator=(const WeChatKit&) = delete;

    bool registerApp(std::string appId, std::string description = {});
    std::string appId() const;
    std::string appDescription() const;
    bool isWXAppInstalled() const;
    void setInstalledForTesting(bool installed);

    // False when the kit is not registered or WeChat is not installed.
    bool sendAuthRequest(std::string scope, std::string state);
    bool sendPayRequest(WeChatPayRequest request);
    std::vector<AuthRequest> authRequests() const;
    std::vector<WeChatPayRequest> payRequests() const;

    // "<app id>://..." of the registered app id (WeChat app ids start with "wx").
    bool isReturnURL(const std::string& url) const;
    // The response a return URL carries; none for any other URL.
    std::optional<WeChatResponse> responseForURL(const std::string& url) const;
    // Tells the delegate (when it is still there) and answers true for a return URL.
    bool handleOpenURL(const std::string& url, const std::weak_ptr<WeChatKitDelegate>& delegate);
    // The return URL that carries a response.
    std::string returnURL(const WeChatResponse& response) const;

    void resetForTesting();

private:
    WeChatKit() = default;
    void answerLater(WeChatResponse response) const;

    mutable std::mutex mutex_;
    std::string appId_;
    std::string description_;
    bool installed_ = true;
    std::vector<AuthRequest> authRequests_;
    std::vector<WeChatPayRequest> payRequests_;
};

}  // namespace sys
