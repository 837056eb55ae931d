#pragma once

#include <memory>
#include <string>
#include <vector>

#include "summon/GodGrabModel.h"
#include "ui/TNModelItem.h"

// The grab screen's state ("/api/tools/info"): auto-grab on or off, the two counters and the
// men's current summons.
class GoddessActionModel : public TNModelItem {
public:
    // Reads "data": "type" ("off" is off; any other value, a missing one too, is on), "count",
    // "usercount" and "list" (one GodGrabModel per non-empty object).
    void parseData(const TNDataWrapper& data) override;

    bool status() const { return status_; }
    void setStatus(bool on) { status_ = on; }
    // Summons men have made in all.
    const std::string& count() const { return count_; }
    void setCount(std::string count) { count_ = std::move(count); }
    // Grabs this goddess has completed.
    const std::string& usercount() const { return usercount_; }
    void setUsercount(std::string count) { usercount_ = std::move(count); }
    const std::vector<std::shared_ptr<GodGrabModel>>& itemArray() const { return itemArray_; }

private:
    bool status_ = false;
    std::string count_;
    std::string usercount_;
    std::vector<std::shared_ptr<GodGrabModel>> itemArray_;
};
