#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The row of the people lists (a man's goddesses, a goddess's fans, user search, the users who
// like a goods): the person's avatar, nickname in the colour of the gender, VIP mark, star
// sign, city, a one-line tag cloud, style or hobbies, job, and how many goods the person liked
// and bought. Its look is the interface file "PersonListCell".
class PersonListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "PersonListCell";
    static constexpr double kRowHeight = 80;
    // The tag cloud's height with tags; it collapses to 0 without.
    static constexpr double kTagsHeight = 14;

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
    std::shared_ptr<sys::ImageView> consIV() const { return consIV_.lock(); }
    std::shared_ptr<sys::Label> cityLabel() const { return cityLabel_.lock(); }
    std::shared_ptr<sys::View> tagsView() const { return tagsView_.lock(); }
    std::shared_ptr<sys::ImageView> vipIV() const { return vipIV_.lock(); }
    std::shared_ptr<sys::Label> favNumber() const { return favNumber_.lock(); }
    std::shared_ptr<sys::Label> buyerNumber() const { return buyerNumber_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    // The builder is registered with the program's start, before any list asks for a row.
    static const bool nibRegistered_;

    void showTags(const sys::Value& tags);
    // The tag cloud's height; the lines below it follow.
    void setTagsHeight(double height);

    std::weak_ptr<sys::ImageView> headerIV_;
    std::weak_ptr<sys::Label> nicknameLabel_;
    std::weak_ptr<sys::Label> hobLabel_;
    std::weak_ptr<sys::Label> jobLabel_;
    std::weak_ptr<sys::ImageView> consIV_;
    std::weak_ptr<sys::Label> cityLabel_;
    std::weak_ptr<sys::View> tagsView_;
    std::weak_ptr<sys::ImageView> vipIV_;
    std::weak_ptr<sys::Label> favNumber_;
    std::weak_ptr<sys::Label> buyerNumber_;
};
