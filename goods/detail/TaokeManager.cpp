#include "goods/detail/TaokeManager.h"

#include "platform/foundation/Log.h"
#include "platform/kits/TradeKit.h"
#include "shell/AppKeys.h"

void TaokeManager::asyncTaokeLogin() {
    sys::TradeKit::shared().asyncInit(
        AppKeys::tradeAppKey(), [] { sys::Log::write("初始化成功"); },
        [](const sys::Error& error) { sys::Log::write("初始化失败：" + error.domain); });
}
