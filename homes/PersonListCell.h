#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The row of the people lists (a man's goddesses, user search): the person's avatar, nickname
// in the colour of the gender, city, style or hobbies and job. Its look is the interface file
// "PersonListCell". Today it shows these; the tag cloud, star sign, VIP mark and goods counters
// come with the profiles.
class PersonListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "PersonListCell";
    static constexpr double kRowHeight = 80;

    using TNTableViewCell::TNTableViewCell;

    // Fills the row from a PeopleModelItem; every field is set, so nothing of an earlier
    // person stays.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // 80 for every item and width.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::ImageView> headerIV() const { return headerIV_.lock(); }
    std::shared_ptr<sys::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
    std::shared_ptr<sys::Label> hobLabel() const { return hobLabel_.lock(); }
    std::shared_ptr<sys::Label> jobLabel() const { return jobLabel_.lock(); }
    std::shared_ptr<sys::Label> cityLabel() const { return cityLabel_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    // The builder is registered with the program's start, before any list asks for a row.
    static const bool nibRegistered_;

    std::weak_ptr<sys::ImageView> headerIV_;
    std::weak_ptr<sys::Label> nicknameLabel_;
    std::weak_ptr<sys::Label> hobLabel_;
    std::weak_ptr<sys::Label> jobLabel_;
    std::weak_ptr<sys::Label> cityLabel_;
};
