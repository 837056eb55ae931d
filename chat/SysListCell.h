#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
class View;
}  // namespace sys

// A notice card of the system account, laid out by the interface file "SysListCell": the
// date over a white card holding the picture (150 points high, or none), the text and, for a
// card with a link, the link icon (35 points wide). The card's bottom edge is the row height.
class SysListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "SysListCell";
    static constexpr double kPhotoHeight = 150;
    static constexpr double kLinkIconWidth = 35;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void layoutSubviews() override;

    // Measured on one prototype card, kept for the run, at its own width.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<sys::ImageView> photoIV() const { return photoIV_.lock(); }
    std::shared_ptr<sys::Label> contentLabel() const { return contentLabel_.lock(); }
    std::shared_ptr<sys::ImageView> linkIV() const { return linkIV_.lock(); }
    std::shared_ptr<sys::View> infoView() const { return infoView_.lock(); }
    double photoIVHeight() const { return photoIVHeight_; }
    double linkIVWidth() const { return linkIVWidth_; }

private:
    friend struct SysListCellNib;

    std::weak_ptr<sys::Label> dateLabel_;
    std::weak_ptr<sys::ImageView> photoIV_;
    std::weak_ptr<sys::Label> contentLabel_;
    std::weak_ptr<sys::ImageView> linkIV_;
    std::weak_ptr<sys::View> infoView_;
    double photoIVHeight_ = 0;
    double linkIVWidth_ = 0;
};
