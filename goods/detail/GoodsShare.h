#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

class GoodsItem;
class ShareView;

// The share step the goods screens have in common: the share panel's tag picks the platform,
// and the outcome is told as a toast.
namespace GoodsShare {

// Shares through the share facade; "已复制到粘贴板" (copy), "分享成功" or "分享失败，请重新尝试",
// nothing when cancelled. `succeeded` runs after a successful share.
void share(std::int64_t type, const std::string& text, const std::string& imageUrl,
           const std::string& url, const std::string& title, std::function<void()> succeeded);
// Opens a share panel over `view` into `slot`, its tags going to `onTag`; false (and nothing)
// while the slot's panel is on screen.
bool openPanel(std::shared_ptr<ShareView>& slot, const sys::ViewPtr& view,
               std::function<void(std::int64_t tag)> onTag);
// The share panel's tag for a goods: 106 saves `picture` to the album ("保存图片成功" or
// "保存图片失败"), any other tag shares the goods' share texts.
void shareGoods(std::int64_t tag, const GoodsItem& goods, sys::ImagePtr picture,
                std::function<void()> succeeded);

}  // namespace GoodsShare
