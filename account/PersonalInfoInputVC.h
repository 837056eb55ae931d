#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"

namespace sys {
class TextView;
}

// A pushed screen with one multi-line text input; "确定" hands the text, trimmed of white space
// and line breaks at both ends, to the callback and closes the screen, whatever the text.
class PersonalInfoInputVC : public TNBaseViewController {
public:
    using CallBack = std::function<void(const std::string& text)>;

    const std::string& originalStr() const { return originalStr_; }
    void setOriginalStr(std::string text) { originalStr_ = std::move(text); }
    const CallBack& callBack() const { return callBack_; }
    void setCallBack(CallBack callBack) { callBack_ = std::move(callBack); }
    const std::shared_ptr<sys::TextView>& textView() const { return textView_; }

    void viewDidLoad() override;
    // The "确定" button.
    void finished();

private:
    std::string originalStr_;
    CallBack callBack_;
    std::shared_ptr<sys::TextView> textView_;
};
