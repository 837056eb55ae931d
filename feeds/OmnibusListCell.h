#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// A row of the newest feed showing one omnibus: its picture and its title.
class OmnibusListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "OmnibusListCell";
    static constexpr double kHeight = 385;

    using TNTableViewCell::TNTableViewCell;

    // Shows the entry's omnibus; an entry without one changes nothing.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::ImageView> photoIV() const { return photoIV_.lock(); }
    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    static const bool nibRegistered_;

    std::weak_ptr<sys::ImageView> photoIV_;
    std::weak_ptr<sys::Label> titleLabel_;
};
