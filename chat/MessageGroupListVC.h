#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/TNBaseTableViewController.h"

// The goddess's fan groups (the message centre's "分组" tab): one page of groups, a footer
// that opens the grouping rules, and a row that opens the group's fans.
class MessageGroupListVC : public TNBaseTableViewController {
public:
    static constexpr const char* kRulesTitle = "查看分组规则 >";

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // Opens the service's page on the grouping rules.
    void groupRuleClick();

    // The rules page of the signed-in user.
    static std::string rulesPageUrl();
};
