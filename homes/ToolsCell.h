#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class ToolsCellDelegate;

// A row of the goddess's tools tab (a ToolsModelItem): the tool's icon and title and a button
// that shows "问问", or a tick once he has filled the tool in. A touch on the row asks as the
// button does; a filled-in tool asks "…，再问问他？" first.
class ToolsCell : public TNTableViewCell {
public:
    static constexpr const char* kIdentifier = "toolsCell";
    static constexpr const char* kFilledInImage = "item_select_right";
    static constexpr double kRowHeight = 55;

    explicit ToolsCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                       std::string reuseIdentifier = kIdentifier);
    void afterInit() override;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    // The ask of the button and of a tap on the row.
    void onClickConfirmButton();

    std::shared_ptr<ToolsCellDelegate> toolsDelegate() const { return toolsDelegate_.lock(); }
    void setToolsDelegate(std::weak_ptr<ToolsCellDelegate> delegate) {
        toolsDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::ImageView>& iconIV() const { return iconIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Button>& button() const { return button_; }

private:
    std::weak_ptr<ToolsCellDelegate> toolsDelegate_;
    std::shared_ptr<sys::ImageView> iconIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Button> button_;
};
