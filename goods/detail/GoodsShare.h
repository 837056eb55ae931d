#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The share step the goods screens have in common: the share panel's tag picks the platform,
// and the outcome is told as a toast.
namespace GoodsShare {

// 102 WeChat moments, 103 QQ zone, every other tag WeChat friends.
std::int64_t typeOfTag(std::int64_t tag);
// Shares through the share facade; "已复制到粘贴板" (copy), "分享成功" or "分享失败，请重新尝试",
// nothing when cancelled. `succeeded` runs after a successful share.
void share(std::int64_t type, const std::string& text, const std::string& imageUrl,
           const std::string& url, const std::string& title, std::function<void()> succeeded);
// The end of saving a picture to the album: "保存图片失败" or "保存图片成功".
void tellSaved(bool failed);

}  // namespace GoodsShare
