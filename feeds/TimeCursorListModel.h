#pragma once

#include <string>

#include "ui/TNListModel.h"

// A paged list that besides "nextpage" pages by a second cursor, "time", sent back with the
// next request.
class TimeCursorListModel : public TNListModel {
public:
    const std::string& time() const { return time_; }
    void setTime(std::string time) { time_ = std::move(time); }

protected:
    // The standard page of `Item`s, then the page's "time" cursor.
    template <class Item>
    bool parseTimedPage(const TNDataWrapper& reply, std::int64_t type) {
        time_ = parseListPage<Item>(reply, type).getStringForKey("time");
        return true;
    }

private:
    std::string time_;
};
