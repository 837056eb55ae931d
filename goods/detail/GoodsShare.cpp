/*
 * Turns a share panel's tag into one of two outcomes, each told to the user as a toast: the goods'
 * picture goes to the photo library, or its share texts go out through the share facade. openPanel
 * puts the panel on screen and passes its tags to the caller, who hands them on to shareGoods.
 * Both outcomes arrive later in callbacks, so what these need is moved into them.
 */
#include "goods/detail/GoodsShare.h"

#include "account/SessionSteps.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/PhotoLibrary.h"
#include "rewards/SVShare.h"
#include "rewards/ShareView.h"
#include "ui/GlobalConfig.h"

namespace GoodsShare {
namespace {

constexpr std::int64_t kCopyType = 21;
constexpr std::int64_t kSucceeded = 1;
constexpr std::int64_t kFailed = 2;

}  // namespace

void share(std::int64_t type, const std::string& text, const std::string& imageUrl,
           const std::string& url, const std::string& title, std::function<void()> succeeded) {
    SVShare::sharedInstance().shareWithType(
        type, text, nullptr, imageUrl, url, title,
        [succeeded = std::move(succeeded)](std::int64_t shareType, std::int64_t state,
                                           const std::string&) {
            // Any state other than these two passes without a toast and without the callback.
            if (state == kSucceeded) {
                GlobalConfig::showAlertViewWithMessage(
                    shareType == kCopyType ? "已复制到粘贴板" : "分享成功", 0);
                // Callers may pass an empty function, which would throw if it were called.
                if (succeeded) succeeded();
            } else if (state == kFailed) {
                GlobalConfig::showAlertViewWithMessage("分享失败，请重新尝试", 0);
            }
        });
}

bool openPanel(std::shared_ptr<ShareView>& slot, const sys::ViewPtr& view,
               std::function<void(std::int64_t tag)> onTag) {
    // A closed panel may still sit in the slot, so being on screen is judged by its superview;
    // such a leftover is replaced by a new panel.
    if (slot && slot->superview()) return false;
    slot = ShareView::create(view->bounds(), view, std::move(onTag));
    slot->shareViewShow(true, true);
    return true;
}

void shareGoods(std::int64_t tag, const GoodsItem& goods, sys::ImagePtr picture,
                std::function<void()> succeeded) {
    if (tag == ShareView::kSavePictureTag) {
        // Without a loaded picture there is nothing to save, and the album is not asked.
        if (!picture) {
            GlobalConfig::showAlertViewWithMessage("保存图片失败", 0);
            return;
        }
        sys::PhotoLibrary::shared().saveImage(
            std::move(picture), inSession([](std::optional<sys::Error> error) {
                GlobalConfig::showAlertViewWithMessage(error ? "保存图片失败" : "保存图片成功", 0);
            }));
        return;
    }
    share(ShareView::shareTypeOfTag(tag), goods.share_msg(), goods.share_img(), goods.share_url(),
          goods.share_title(), std::move(succeeded));
}

}  // namespace GoodsShare
