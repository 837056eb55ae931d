#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/View.h"
#include "rewards/ShareModel.h"

namespace sys {
class Button;
class Label;
}  // namespace sys

// The share-for-points panel over the key window: a title, a message and one button that
// shares the payload to WeChat moments. A successful share reports (23, YES) and closes the
// panel; a failed one says so and stays; a cancelled one changes nothing. Made hidden.
class ShareOfPointView : public sys::View {
public:
    using ShareBlock = std::function<void(std::int64_t shareType, bool success)>;

    static std::shared_ptr<ShareOfPointView> create(ShareModel model, std::string fid,
                                                    const std::string& title,
                                                    const std::string& message,
                                                    ShareBlock shareBlock);
    ShareOfPointView(sys::Rect frame, ShareModel model, std::string fid, ShareBlock shareBlock);

    // YES puts the panel on the key window; NO removes it.
    void shareViewShow(bool show);
    void onClickedShare();

    const std::string& fid() const { return fid_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& messageLabel() const { return messageLabel_; }

private:
    void build(const std::string& title, const std::string& message);

    ShareModel model_;
    std::string fid_;
    ShareBlock shareBlock_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> messageLabel_;
};
