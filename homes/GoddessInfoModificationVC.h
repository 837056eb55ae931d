#pragma once

#include <memory>

#include "homes/ProfileEditorVC.h"

namespace sys {
class Label;
}
class QYProgressView;

// A goddess's own profile editor: her nine rows (name, gender, signature, city, the voice
// introduction, job, star sign, hobbies, style), each saved as soon as it is edited, under a
// header with her level and the progress to the next one.
class GoddessInfoModificationVC : public ProfileEditorVC {
public:
    static constexpr const char* kLevelPath = "api/user/ns_level";

    void viewDidLoad() override;
    void addTableHeaderView();
    // Asks for her level once per opening; a failure leaves the header empty.
    void requestData();

    const std::shared_ptr<sys::Label>& headerAlertLabel() const { return headerAlertLabel_; }
    const std::shared_ptr<sys::Label>& headerLeftLabel() const { return headerLeftLabel_; }
    const std::shared_ptr<sys::Label>& headerRightLabel() const { return headerRightLabel_; }
    const std::shared_ptr<QYProgressView>& progressView() const { return progressView_; }

private:
    void showLevel(const sys::Value& reply);

    std::shared_ptr<sys::Label> headerAlertLabel_;
    std::shared_ptr<sys::Label> headerLeftLabel_;
    std::shared_ptr<sys::Label> headerRightLabel_;
    std::shared_ptr<QYProgressView> progressView_;
};
