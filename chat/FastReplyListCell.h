#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
class Control;
class Label;
}  // namespace sys

// A row of the fast-reply manager, laid out by the interface file "FastReplyListCell": the
// reply's text with its edit and delete buttons, which the delegate hears.
class FastReplyListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "FastReplyListCell";
    static constexpr double kRowHeight = 75;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void onClickDel(sys::Control& sender);
    void onClickEdit(sys::Control& sender);
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<sys::Button> deleteButton() const { return deleteButton_.lock(); }
    std::shared_ptr<sys::Button> editButton() const { return editButton_.lock(); }

private:
    friend struct FastReplyListCellNib;

    std::weak_ptr<sys::Label> titleLabel_;
    std::weak_ptr<sys::Button> deleteButton_;
    std::weak_ptr<sys::Button> editButton_;
};
