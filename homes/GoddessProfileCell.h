#pragma once

#include <array>
#include <memory>

#include "ui/TNTableViewCell.h"

class GoddessProfileItemView;

// A row of a goddess's shows: two tiles side by side, the second hidden on a row of one.
class GoddessProfileCell : public TNTableViewCell {
public:
    static constexpr double kRowHeight = 295;
    static constexpr double kTileWidth = 145;

    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<GoddessProfileItemView>& tile(std::size_t index) const {
        return tiles_.at(index);
    }

protected:
    void afterInit() override;

private:
    std::array<std::shared_ptr<GoddessProfileItemView>, 2> tiles_;
};
