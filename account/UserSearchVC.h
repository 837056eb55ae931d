#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/TNBaseSearchVC.h"

// Finds people by nickname: the return key searches "/api/user/search" from the first page,
// and a tap on a person opens the profile page of the person's gender. Nothing is asked for
// before the first return key.
class UserSearchVC : public TNBaseSearchVC {
public:
    static constexpr const char* kPath = "/api/user/search";

    void viewDidLoad() override;
    // Load-more, pull-down refresh and the people rows.
    void initializeView() override;
    std::string placeholdString() const override { return "输入用户昵称"; }
    // The clear button shows while the field holds text.
    void textFieldDidChanged() override;
    // A new search from the first page; the keyboard goes.
    bool textFieldShouldReturn(sys::TextField& textField) override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // GoddessProfileVC for gender 0, NormalUserProfileVC for any other.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
};
