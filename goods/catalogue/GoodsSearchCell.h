#pragma once

#include <memory>

#include "ui/TNTableViewCell.h"

namespace sys {
class Label;
}

// A row of the search suggestions: the word in grey over a thin rule.
class GoodsSearchCell : public TNTableViewCell {
public:
    static constexpr double kHeight = 35;

    explicit GoodsSearchCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<sys::Label> titleLabel_;
};
