#pragma once

#include <memory>
#include <optional>

#include "ui/TNBaseTableViewController.h"

class GroupModel;

// The fans of one group, paged; a fan opens the chat with him directly.
class MsgGroupVC : public TNBaseTableViewController {
public:
    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    const std::shared_ptr<GroupModel>& model() const { return model_; }
    void setModel(std::shared_ptr<GroupModel> model) { model_ = std::move(model); }

private:
    std::shared_ptr<GroupModel> model_;
};
