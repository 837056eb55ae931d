#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "homes/HomeTabRootVC.h"
#include "ui/ColumnScrollVC.h"

namespace sys {
class BarButtonItem;
}

// The goddesses' message centre, their message tab: the conversation list ("消息") beside
// the fan groups ("分组"); tabs change through the titles only.
class MessageManagerVC : public HomeTabRootVC<ColumnScrollVC> {
public:
    static constexpr const char* kGroupTabEvent = "chat_group_click";

    std::vector<std::string> titleArray() override;
    Screens vcArray() override;
    void titleViewSelectedIndex(std::int64_t index) override;

    void viewDidLoad() override;
    // The pages end above the role's tab bar.
    void viewDidLayoutSubviews() override;

    // Hands "设为已读" to the conversation list.
    void onClickReads();

    const std::shared_ptr<sys::BarButtonItem>& rightNavButton() const { return rightNavButton_; }

private:
    std::shared_ptr<sys::BarButtonItem> rightNavButton_;
};
