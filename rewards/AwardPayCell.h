#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// A payment method row: its icon, name and detail line, and a check mark when it is chosen.
class AwardPayCell : public TNTableViewCell {
public:
    static constexpr double kRowHeight = 60;

    using TNTableViewCell::TNTableViewCell;

    // Shows a CommonModelItem: photo (an image name), name, content and the selection.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::ImageView> iconIV() const { return iconIV_.lock(); }
    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<sys::Label> detailLabel() const { return detailLabel_.lock(); }
    std::shared_ptr<sys::ImageView> selIV() const { return selIV_.lock(); }

private:
    void buildOnce();

    std::weak_ptr<sys::ImageView> iconIV_;
    std::weak_ptr<sys::Label> titleLabel_;
    std::weak_ptr<sys::Label> detailLabel_;
    std::weak_ptr<sys::ImageView> selIV_;
};
