#pragma once

#include <array>
#include <memory>

#include "ui/TNTableViewCell.h"

class GoodsCell;
class TJGoodsItem;

// A row of a man's goods: two goods cells side by side, the second hidden on a row of one. A
// tap on the left half opens the first goods, on the right half the second.
class UserProfileCell : public TNTableViewCell {
public:
    static constexpr double kRowHeight = 288;
    static constexpr const char* kSignInNotice = "登录后才能看哦";

    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // Opens the goods under the tap's x in the cell: the detail for the viewer's role.
    void onTapAt(double x);

    const std::shared_ptr<GoodsCell>& goodsCell(std::size_t index) const {
        return goodsCells_.at(index);
    }

protected:
    void afterInit() override;

private:
    std::array<std::shared_ptr<GoodsCell>, 2> goodsCells_;
};
