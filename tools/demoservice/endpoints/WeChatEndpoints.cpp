#include "platform/foundation/Json.h"
#include "tools/demoservice/ApiError.h"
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

// WeChat's open platform as the demo plays it: every authorisation code is the demo account's.
RawReply weChatWebApi(std::string_view path) {
    if (path == "oauth2/access_token") {
        return json(sys::Value::dictionary({{"access_token", "demo-wechat-access-token"},
                                            {"expires_in", 7200},
                                            {"openid", "demo-wechat-openid"},
                                            {"scope", "snsapi_userinfo"}}));
    }
    if (path == "userinfo") {
        return json(sys::Value::dictionary({{"openid", "demo-wechat-openid"},
                                            {"nickname", "微信用户"},
                                            {"sex", 0},
                                            {"province", "广东"},
                                            {"city", "深圳"},
                                            {"headimgurl", "pic/avatar/wechat_WX.png"},
                                            {"unionid", "demo-wechat-unionid"}}));
    }
    return {404, "application/json; charset=utf-8", R"({"errcode":40001,"errmsg":"invalid"})"};
}

// Signs in by WeChat: the account of the union id, or a new user with onboarding ahead who
// starts with WeChat's nickname, avatar and place.
ApiReply weixinLogin(const ApiRequest& request, const IMAccounts& imAccounts) {
    const std::string unionid = checkedLength(request.required("unionid"), TextLimits::kToken);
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
    return ApiReply::success(data);
}

}  // namespace

void addWeChatEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS wechat_accounts ("
        " unionid TEXT PRIMARY KEY,"
        " uid INTEGER NOT NULL)");
    service.routes().raw("/sns/", [](std::string_view path, Store&) { return weChatWebApi(path); });
    // The client signs the WeChat fields itself before the request engine signs the whole.
    service.routes().post("/api/user/weixin_login",
                          [imAccounts = service.imAccounts()](const ApiRequest& request) {
                              return weixinLogin(request, *imAccounts);
                          },
                          {.signature = SignatureRule::signedTwice(kWeChatFields)});
}

}  // namespace demoservice
