#pragma once

#include <string>

#include "ui/TNBaseTableViewController.h"

// A paged feed screen whose list model is a TimeCursorListModel: each next page sends the
// model's "time" cursor along with the token, a refresh sends an empty one.
class TimeCursorListVC : public TNBaseTableViewController {
public:
    explicit TimeCursorListVC(std::string path) : path_(std::move(path)) {}

    // The first page, with the list back at its top.
    using TNBaseTableViewController::requestData;
    void requestData();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;

protected:
    // Asks for the first page now, and again from the top whenever `notification` is posted.
    void requestFirstPageAndReloadOn(const char* notification);

private:
    std::string path_;
};
