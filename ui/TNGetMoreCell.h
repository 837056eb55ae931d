#pragma once

#include <memory>
#include <string>

#include "platform/uikit/TableViewCell.h"

namespace sys {
class ActivityIndicatorView;
class Label;
}  // namespace sys

// The load-more row at the end of a paged table: "上拉加载更多", and a turning indicator with
// "正在加载数据" while the next page loads.
class TNGetMoreCell : public sys::TableViewCell {
public:
    static constexpr const char* kIdleText = "上拉加载更多";
    static constexpr const char* kLoadingText = "正在加载数据";

    explicit TNGetMoreCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    static double cellHeight() { return 35; }

    void startLoading();
    void stopLoading();
    bool isLoading() const;

    const std::shared_ptr<sys::Label>& label() const { return label_; }
    const std::shared_ptr<sys::ActivityIndicatorView>& indicator() const { return indicator_; }

    // The label takes its text's width, centred in the cell.
    void layoutSubviews() override;

private:
    void centreLabel();

    std::shared_ptr<sys::ActivityIndicatorView> indicator_;
    std::shared_ptr<sys::Label> label_;
};
