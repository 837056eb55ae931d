#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// A fan's fitting room as his goddess sees it, given by his user id before it is pushed.
// Least form: the titled screen holding the fan; his goods come with the profile lists work.
class GoddessFansDressroomVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "他的试衣间";

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

    void viewDidLoad() override;

private:
    std::string uid_;
};
