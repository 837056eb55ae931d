#pragma once

#include <string>
#include <vector>

// The app keys, ids and secrets of the outside services, and the service's own web hosts. Each
// is a setting (sys::Config: config.json, or DRAPOLIX_<KEY> in the environment), most with a
// built-in default; none of them is ever logged.
class AppKeys {
public:
    // The app's own URL scheme: "drapolix://" links, Alipay's return scheme.
    static constexpr const char* kURLScheme = "drapolix";
    // The identifier of the in-house distribution build.
    static constexpr const char* kInHouseBundleIdentifier = "com.drapolix.client.inhouse";

    static std::string analyticsAppKey();  // "analytics_app_key": 24 lower-case hex digits
    static std::string hotPatchAppKey();   // "hot_patch_app_key": 16 lower-case hex digits
    static std::string pushAppKey();       // "push_app_key"
    static std::string shareAppKey();      // "share_app_key"
    static std::string weChatAppId();      // "wechat_app_id"
    // "wechat_app_secret": no default; without it WeChat sign-in is not offered.
    static std::string weChatAppSecret();
    // "wechat_api_host": WeChat's open-platform web API, by default WeChat's own https host
    // (the demo points it at the demo service).
    static std::string weChatApiHost();
    static std::string imAppKey();          // "im_app_key"
    static std::string imPushCertName();    // "im_push_cert_name"
    static std::string tradeAppKey();       // "trade_app_key"
    static std::string tradeAffiliateId();  // "trade_affiliate_id"
    // "web_hosts": the hosts whose pages may call the web screens' bridge, comma-separated;
    // by default the hosts of the API and statistics settings.
    static std::vector<std::string> webHosts();
};
