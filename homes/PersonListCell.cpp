#include "homes/PersonListCell.h"

#include "account/PeopleModelItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "ui/NSString_ImageAdjust.h"

TN_REGISTER_TABLE_CELL(PersonListCell, TNTableViewCell);

namespace {

constexpr double kPersonAvatarSize = 56;
const sys::Color kPersonGoddessPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kPersonManBlue = sys::Color::rgb255(48, 187, 232);
const sys::Color kPersonGrey = sys::Color::white(0.5);

std::shared_ptr<sys::Label> addPersonLabel(sys::View& parent, sys::Rect frame, double fontSize,
                                           sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

}  // namespace

const bool PersonListCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

// The row: the round avatar on the left, the nickname and city on the first line, style or
// hobbies and the job below.
std::vector<sys::ViewPtr> PersonListCell::build(sys::Object*) {
    auto cell = std::make_shared<PersonListCell>();
    cell->setFrame({0, 0, kDefaultWidth, kRowHeight});
    const auto& content = cell->contentView();

    auto header =
        std::make_shared<sys::ImageView>(sys::Rect{12, 12, kPersonAvatarSize, kPersonAvatarSize});
    header->setContentMode(sys::ContentMode::ScaleAspectFill);
    header->layer().cornerRadius = kPersonAvatarSize / 2;
    header->setClipsToBounds(true);
    content->addSubview(header);
    cell->headerIV_ = header;

    cell->nicknameLabel_ = addPersonLabel(*content, {80, 14, 150, 20}, 15, kPersonGoddessPink);
    auto city = addPersonLabel(*content, {kDefaultWidth - 95, 14, 80, 18}, 12, kPersonGrey);
    city->setTextAlignment(sys::TextAlignment::Right);
    city->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    cell->cityLabel_ = city;
    cell->hobLabel_ = addPersonLabel(*content, {80, 38, 220, 16}, 12, kPersonGrey);
    cell->jobLabel_ = addPersonLabel(*content, {80, 56, 220, 16}, 12, kPersonGrey);

    auto line =
        std::make_shared<sys::View>(sys::Rect{12, kRowHeight - 0.5, kDefaultWidth - 12, 0.5});
    line->setBackgroundColor(sys::Color::white(0.9));
    line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(line);
    return {cell};
}

std::optional<double> PersonListCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                 std::int64_t) {
    return kRowHeight;
}

void PersonListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    if (!person) return;
    if (const auto header = headerIV()) {
        sys::setImageWithURL(header, imageUrlAdjustWithType(person->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    if (const auto nickname = nicknameLabel()) {
        nickname->setText(person->nickName());
        nickname->setTextColor(person->gender() == 0 ? kPersonGoddessPink : kPersonManBlue);
    }
    if (const auto city = cityLabel()) city->setText(person->city());
    if (const auto hob = hobLabel()) {
        const bool man = person->gender() == 1;
        const std::string& value = man ? person->kidName() : person->hobbies();
        hob->setText(value.empty() ? "" : (man ? "范儿：" : "爱好：") + value);
    }
    if (const auto job = jobLabel()) {
        job->setText(person->occupation().empty() ? "" : "职业：" + person->occupation());
    }
}
