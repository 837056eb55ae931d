#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/BaseView.h"

namespace sys {
class Control;
class Label;
}  // namespace sys

// The content alert with an agree and a cancel button, laid over the key window. Its look is
// the interface file "QYAlertView".
class QYAlertView : public BaseView {
public:
    using ResultBlock = std::function<void(bool agreed)>;

    static constexpr const char* kNibName = "QYAlertView";
    // Accessibility identifiers of the two buttons.
    static constexpr const char* kAgreeButtonIdentifier = "QYAlertView.agree";
    static constexpr const char* kCancelButtonIdentifier = "QYAlertView.cancel";

    // The alert of the interface file, hidden, covering the key window (added to it when there
    // is one) and showing `content`; `resultBlock` hears the user's answer.
    static std::shared_ptr<QYAlertView> createWithContent(std::string content,
                                                          ResultBlock resultBlock);

    QYAlertView() = default;

    // YES shows the alert; NO removes it from its superview.
    void viewShow(bool show);
    void onClickAgree(sys::Control& sender);
    void onClickCancle(sys::Control& sender);

    std::shared_ptr<sys::Label> contentLabel() const { return contentLabel_.lock(); }
    void setContentLabel(std::weak_ptr<sys::Label> label) { contentLabel_ = std::move(label); }
    const ResultBlock& resultBlock() const { return resultBlock_; }
    void setResultBlock(ResultBlock block) { resultBlock_ = std::move(block); }

private:
    void answer(bool agreed);

    ResultBlock resultBlock_;
    std::weak_ptr<sys::Label> contentLabel_;
};
