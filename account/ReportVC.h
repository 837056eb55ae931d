#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/TextView.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Control;
}

// Reports another user to the service with a free text of at most 200 characters: the opener
// sets beReportUserID and pushes the screen on the root navigation stack; a successful report
// thanks the user and pops the screen. Its look is the interface file "ReportVC", whose text
// view starts with the prompt.
class ReportVC : public TNBaseViewController, public sys::TextViewDelegate {
public:
    static constexpr const char* kNibName = "ReportVC";
    static constexpr const char* kPath = "/api/user/report";
    static constexpr const char* kPrompt = "请输入举报内容";
    static constexpr std::size_t kMaxLength = 200;
    static constexpr const char* kTooLongText = "字数超过限制（200字）";
    static constexpr const char* kThanksText =
        "您举报的内容已提交，我们会及时处理，感谢您对drapolix的支持";
    static constexpr const char* kFailedText = "提交失败，请重试";

    ReportVC();

    void viewDidLoad() override;
    // A return closes the keyboard; the line break stays in the text.
    bool textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                         const std::string& replacement) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    // Checks the text (not empty, not the prompt, at most 200 UTF-16 units) and sends it.
    void onClickConfirmButton(sys::Control& sender);

    std::shared_ptr<sys::TextView> textView() const { return textView_.lock(); }
    const std::string& beReportUserID() const { return beReportUserID_; }
    void setBeReportUserID(std::string uid) { beReportUserID_ = std::move(uid); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::TextView> textView_;
    std::string beReportUserID_;
};
