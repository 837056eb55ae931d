#pragma once

#include "homes/UserProfileVC.h"

// The profile page of a man: his header and the goods recommended to him, loaded again from
// the first page each time the page comes back on top.
class NormalUserProfileVC : public UserProfileVC {
public:
    static constexpr const char* kPath = "api/user/boyshow_new";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
};
