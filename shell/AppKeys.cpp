/*
 * Reads service keys and hosts from the shared configuration on each call and keeps no copy. The
 * plain getters pass a setting name and a fallback to one helper, while the web host list is
 * parsed from a setting or derived from two configured URLs.
 */
#include "shell/AppKeys.h"

#include <algorithm>
#include <string_view>

#include "platform/foundation/Config.h"
#include "platform/foundation/URL.h"

namespace {

std::string setting(std::string_view key, std::string_view fallback) {
    return sys::Config::shared().get(key, fallback);
}

// A URL that does not parse or has no host adds nothing.
void addHostOf(const std::string& url, std::vector<std::string>& hosts) {
    if (const auto parsed = sys::URL::parse(url); parsed && !parsed->host.empty()) {
        hosts.push_back(parsed->host);
    }
}

}  // namespace

std::string AppKeys::analyticsAppKey() {
    return setting("analytics_app_key", "5f14bc8bf4adea10ab8b96a9");
}

std::string AppKeys::hotPatchAppKey() {
    return setting("hot_patch_app_key", "3ec5653b3653c919");
}

std::string AppKeys::pushAppKey() {
    return setting("push_app_key", "a4e25082491532f19f820f9f");
}

std::string AppKeys::shareAppKey() {
    return setting("share_app_key", "8c3d1e5a7f20");
}

std::string AppKeys::weChatAppId() {
    return setting("wechat_app_id", "wx5d0b3a91c7e2f648");
}

std::string AppKeys::weChatAppSecret() {
    return setting("wechat_app_secret", "");
}

std::string AppKeys::weChatApiHost() {
    return setting("wechat_api_host", "https://api.weixin.qq.com");
}

std::string AppKeys::imAppKey() {
    return setting("im_app_key", "drapolix#client");
}

std::string AppKeys::imPushCertName() {
    return setting("im_push_cert_name", "kelvora");
}

std::string AppKeys::tradeAppKey() {
    return setting("trade_app_key", "23184705");
}

std::string AppKeys::tradeAffiliateId() {
    return setting("trade_affiliate_id", "mm_10029187_0_0");
}

std::vector<std::string> AppKeys::webHosts() {
    std::vector<std::string> hosts;
    const auto& config = sys::Config::shared();
    // A listed setting replaces the defaults entirely: if it is present but holds no host, the
    // result is an empty list.
    if (const auto listed = config.find("web_hosts")) {
        std::string_view rest = *listed;
        while (!rest.empty()) {
            // "A.com, ,b.com" yields "a.com" and "b.com": spaces are erased, letters lowered and
            // empty entries dropped.
            const auto comma = rest.find(',');
            std::string host(rest.substr(0, comma));
            std::erase(host, ' ');
            std::transform(host.begin(), host.end(), host.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!host.empty()) hosts.push_back(std::move(host));
            // The last entry has no comma after it; npos + 1 would wrap to 0 and the loop would
            // never end.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return hosts;
    }
    // If both URLs name the same host, it appears twice.
    addHostOf(config.apiHost(), hosts);
    addHostOf(config.statisticsHost(), hosts);
    return hosts;
}
