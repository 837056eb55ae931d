#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/BaseView.h"

namespace sys {
class Label;
}
class UserInfo;

// The statistics tab of the goddess's chat tools panel: how many purchase records the man of
// the chat has and how many goods his fitting room holds; a touch on a counter tells the block
// its index (0 purchases, 1 fitting room). Its look is the interface file
// "GoddessStatisticView": counter areas tagged 100 and 101.
class GoddessStatisticView : public BaseView {
public:
    static constexpr const char* kNibName = "GoddessStatisticView";
    static constexpr const char* kPath = "api/user/boy_info";
    static constexpr std::int64_t kFirstCounterTag = 100;
    static constexpr std::int64_t kLastCounterTag = kFirstCounterTag + 1;

    explicit GoddessStatisticView(sys::Rect frame);
    void afterInit() override;

    const std::shared_ptr<UserInfo>& boyinfo() const { return boyinfo_; }
    // Keeps the man; loads nothing.
    void setBoyinfo(std::shared_ptr<UserInfo> man) { boyinfo_ = std::move(man); }
    // Loads both counts (also without a man); a failure shows 0 in both.
    void requestData();

    void setBlock(std::function<void(std::int64_t)> block) { block_ = std::move(block); }
    // The first counter area (by tag) under the touch tells the block.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    std::shared_ptr<sys::Label> buyLabel() const { return buyLabel_.lock(); }
    std::shared_ptr<sys::Label> dressroomLabel() const { return dressroomLabel_.lock(); }

private:
    void showCounts(const std::string& buys, const std::string& fittings);

    std::shared_ptr<UserInfo> boyinfo_;
    std::function<void(std::int64_t)> block_;
    std::weak_ptr<sys::Label> buyLabel_;
    std::weak_ptr<sys::Label> dressroomLabel_;
};
