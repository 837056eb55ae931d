#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/FormParams.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// The WeChat fields the client copies from WeChat's profile (and signs before the engine does).
const std::vector<std::string> kWeChatFields{"avatar", "unionid", "province", "city", "nickname"};

RawReply json(const sys::Value& value) {
    return {200, "application/json; charset=utf-8", sys::Json::encode(value)};
}

RawReply invalid() {
    return {200, "application/json; charset=utf-8",
            R"({"errcode":40001,"errmsg":"invalid credential"})"};
}

// The demo's one WeChat user.
constexpr const char* kOpenId = "demo-wechat-openid";
constexpr const char* kUnionId = "demo-wechat-unionid";
constexpr std::int64_t kGrantSeconds = 7200;

// WeChat's open platform as the demo plays it: every authorisation code is the demo account's,
// and its access token is good for that account's openid for two hours. A token is
// "<expiry>.<HMAC of openid and expiry>" under a key of this run, so only the stand-in makes
// tokens it takes.
class WeChatStandIn {
public:
    std::string grant(const std::string& openid, std::int64_t now) const {
        const std::string expiry = std::to_string(now + kGrantSeconds);
        return expiry + "." + mac(openid, expiry);
    }

    // The union id of the user the token was granted for, when it is good for `openid`.
    std::optional<std::string> unionIdOf(const std::string& accessToken, const std::string& openid,
                                         std::int64_t now) const {
        const std::size_t dot = accessToken.find('.');
        if (dot == std::string::npos || openid != kOpenId) return std::nullopt;
        const std::string expiry = accessToken.substr(0, dot);
        if (expiry.empty() || expiry.find_first_not_of("0123456789") != std::string::npos ||
            expiry.size() > 12 || std::stoll(expiry) <= now ||
            accessToken.substr(dot + 1) != mac(openid, expiry)) {
            return std::nullopt;
        }
        return kUnionId;
    }

    RawReply answer(const RawRequest& request) const {
        FormParams query;
        try {
            query.addUrlEncoded(request.query);
        } catch (const ApiError&) {
            return invalid();
        }
        if (request.rest == "oauth2/access_token") {
            return json(sys::Value::dictionary({{"access_token", grant(kOpenId, request.now)},
                                                {"expires_in", kGrantSeconds},
                                                {"openid", kOpenId},
                                                {"scope", "snsapi_userinfo"}}));
        }
        if (request.rest == "userinfo") {
            const std::string openid = query.find("openid").value_or("");
            if (!unionIdOf(query.find("access_token").value_or(""), openid, request.now)) {
                return invalid();
            }
            return json(sys::Value::dictionary({{"openid", openid},
                                                {"nickname", "微信用户"},
                                                {"sex", 0},
                                                {"province", "广东"},
                                                {"city", "深圳"},
                                                {"headimgurl", "pic/avatar/wechat_WX.png"},
                                                {"unionid", kUnionId}}));
        }
        return {404, "application/json; charset=utf-8", R"({"errcode":40001,"errmsg":"invalid"})"};
    }

private:
    std::string mac(const std::string& openid, const std::string& expiry) const {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string hex;
        for (const std::uint8_t byte : sys::Digest::hmacSha1(key_, openid + "|" + expiry)) {
            hex += kHex[byte >> 4];
            hex += kHex[byte & 0x0f];
        }
        return hex;
    }

    const std::string key_ = randomHex();
};

// Signs in by WeChat: the account of the union id, or a new user with onboarding ahead who
// starts with WeChat's nickname, avatar and place.
// The union id is the one WeChat granted the access token and openid for; a login without a
// good grant, or with another union id than WeChat's, is refused.
ApiReply weixinLogin(const ApiRequest& request, const IMAccounts& imAccounts,
                     const WeChatStandIn& weChat) {
    const auto granted =
        weChat.unionIdOf(request.text("access_token"), request.text("openid"), request.now());
    if (!granted) throw ApiError(kBadRequest, "微信授权失败，请重试");
    if (const std::string sent = request.text("unionid"); !sent.empty() && sent != *granted) {
        throw ApiError(kBadRequest, "微信授权失败，请重试");
    }
    const std::string unionid = *granted;
    Store& store = request.store();
    std::optional<std::int64_t> uid;
    if (const auto linked =
            store.queryOne("SELECT uid FROM wechat_accounts WHERE unionid = ?", {unionid})) {
        uid = linked->get("uid").asInt();
    } else {
        store.run(
            "INSERT INTO users (nickname, avatar, province, city, isFirst, edit_switch)"
            " VALUES (?, ?, ?, ?, 1, 1)",
            {limitedText(request, "nickname", TextLimits::kName),
             limitedText(request, "avatar", TextLimits::kShortText),
             limitedText(request, "province", TextLimits::kName),
             limitedText(request, "city", TextLimits::kName)});
        uid = store.lastInsertId();
        store.run("INSERT INTO wechat_accounts (unionid, uid) VALUES (?, ?)", {unionid, *uid});
    }
    const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {*uid});
    if (!user) throw ApiError(kBadRequest, "账号不存在");
    sys::Value data = signedInUserJson(*user, request, imAccounts);
    writeLog("user " + std::to_string(*uid) + " signed in by WeChat");
    ApiReply reply = ApiReply::success(data);
    reply.holdsSecrets = true;
    return reply;
}

}  // namespace

void addWeChatEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS wechat_accounts ("
        " unionid TEXT PRIMARY KEY,"
        " uid INTEGER NOT NULL)");
    const auto weChat = std::make_shared<const WeChatStandIn>();
    service.routes().raw("/sns/",
                         [weChat](const RawRequest& request) { return weChat->answer(request); });
    // The client signs the WeChat fields itself before the request engine signs the whole.
    service.routes().post(
        "/api/user/weixin_login",
        [imAccounts = service.imAccounts(), weChat](const ApiRequest& request) {
            return weixinLogin(request, *imAccounts, *weChat);
        },
        {.signature = SignatureRule::signedTwice(kWeChatFields), .durable = true});
}

}  // namespace demoservice
