#pragma once

#include <memory>

#include "shell/QYWebJSVC.h"

class ShareModel;
namespace sys {
class Control;
}

// A shareable page: a "分享" button (when a model is set) and the bridge operation "share"
// open the share panel, which shares the model to WeChat friends or moments.
class QYWebShareVC : public QYWebJSVC {
public:
    static constexpr const char* kShareTitle = "分享";
    static constexpr const char* kSharedText = "分享成功";
    static constexpr const char* kShareFailedText = "分享失败，请重新尝试";
    static constexpr const char* kSharedEvent = "web_share_success";

    using QYWebJSVC::QYWebJSVC;

    void viewDidLoad() override;
    // The bridge's "share": a tap on the share button; the argument is ignored.
    void share(const std::optional<std::string>& argument);
    // Opens the share panel unless it is on screen already.
    void onClickShare();

    const std::shared_ptr<ShareModel>& model() const { return model_; }
    void setModel(std::shared_ptr<ShareModel> model) { model_ = std::move(model); }

protected:
    void performBridgeOperation(const std::string& operation,
                                const std::optional<std::string>& argument) override;

private:
    void shareTo(std::int64_t tag);

    std::shared_ptr<ShareModel> model_;
};
