#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/TNTableViewCell.h"

namespace sys {
class Label;
}

// A row of the fast-reply picker: the reply's text in a grey box, as tall as the text needs.
class FastReplyCell : public TNTableViewCell {
public:
    static constexpr const char* kIdentifier = "FastReplyCell";

    explicit FastReplyCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kIdentifier);
    void afterInit() override;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // The text's height at the label's width, plus 45.
    double cellHeightOfModel(const std::shared_ptr<TNModelItem>& item) const;
    // Measured on one prototype row kept for the run (the width given is not used).
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::View>& infoView() const { return infoView_; }

private:
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::View> infoView_;
};
