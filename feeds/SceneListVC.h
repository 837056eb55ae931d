#pragma once

#include "ui/TNBaseTableViewController.h"

// The scene feed: pages of goddesses, each with pictures of her scenes. Reloads from the first
// page, back at the top, when a scene was deleted.
class SceneListVC : public TNBaseTableViewController {
public:
    static constexpr const char* kTitle = "drapolix";
    static constexpr const char* kPath = "/api/home/scene_lists";

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    // The first page, with the list back at its top.
    using TNBaseTableViewController::requestData;
    void requestData();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
};
