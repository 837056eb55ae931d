#pragma once

#include <string>

#include "ui/TNListModel.h"

// A page of the newest feed: entries of every type, kept in reply order. Besides "nextpage" it
// pages by a second cursor, "time".
class EssenceListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    const std::string& time() const { return time_; }
    void setTime(std::string time) { time_ = std::move(time); }

private:
    std::string time_;
};
