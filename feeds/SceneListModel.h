#pragma once

#include <string>

#include "ui/TNListModel.h"

// One page of the scene feed. Besides "nextpage" the feed pages by a second cursor, "time".
class SceneListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    const std::string& time() const { return time_; }
    void setTime(std::string time) { time_ = std::move(time); }

private:
    std::string time_;
};
