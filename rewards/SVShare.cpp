#include "rewards/SVShare.h"

#include "platform/kits/ShareKit.h"
#include "shell/AppKeys.h"

SVShare& SVShare::sharedInstance() {
    static SVShare instance;
    return instance;
}

void SVShare::initialize() {
    auto& kit = sys::ShareKit::shared();
    kit.registerApp(AppKeys::shareAppKey());
    for (const auto platform :
         {sys::SharePlatform::WeChatSession, sys::SharePlatform::WeChatTimeline}) {
        kit.connectWeChat(platform, AppKeys::weChatAppId(), AppKeys::weChatAppSecret());
    }
}

bool SVShare::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                            const sys::Value& annotation,
                            std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) {
    return sys::ShareKit::shared().handleOpenURL(url, sourceApplication, annotation,
                                                 std::move(wxDelegate));
}

void SVShare::shareWithType(std::int64_t shareType, const std::string& text, sys::ImagePtr image,
                            const std::string& imageUrl, const std::string& url,
                            const std::string& title, ResultBlock result) {
    sys::ShareContent content{text, std::move(image), imageUrl, url, title};
    sys::ShareKit::shared().share(
        static_cast<sys::SharePlatform>(shareType), std::move(content),
        [result = std::move(result)](sys::SharePlatform platform, sys::ShareState state,
                                     const std::string& error) {
            if (result)
                result(static_cast<std::int64_t>(platform), static_cast<std::int64_t>(state),
                       error);
        });
}
