#include "chat/MsgGroupCell.h"

#include "chat/GroupModel.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TextRange.h"
#include "ui/QYCircleImageView.h"

TN_REGISTER_TABLE_CELL(MsgGroupCell, TNTableViewCell);

namespace {

constexpr double kGroupRowHeight = 100;
const sys::Color kGroupPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kGroupGreen = sys::Color::rgb255(38, 186, 18);

// Colours the piece found at byte offset `at` of `text` (nothing for npos or an empty piece).
void colourAt(sys::AttributedString& detail, const std::string& text, std::size_t at,
              const std::string& piece, const sys::Color& colour) {
    if (piece.empty() || at == std::string::npos) return;
    const std::size_t start = sys::TextRange::utf16Length(std::string_view(text).substr(0, at));
    detail.setColor(colour, {start, sys::TextRange::utf16Length(piece)});
}

}  // namespace

// The interface file "MsgGroupCell".
struct MsgGroupCellNib {
    static std::vector<sys::ViewPtr> build(sys::Object*) {
        auto cell = sys::Object::make<MsgGroupCell>(sys::TableViewCellStyle::Default,
                                                    MsgGroupCell::kNibName);
        cell->setFrame({0, 0, 320, kGroupRowHeight});
        const auto content = cell->contentView();

        auto title = sys::Object::make<sys::Label>(sys::Rect{12, 10, 296, 20});
        title->setFont(sys::Font::system(15));
        title->setTextColor(sys::Color::rgb255(51, 51, 51));
        content->addSubview(title);

        auto detail = sys::Object::make<sys::Label>(sys::Rect{12, 32, 296, 18});
        detail->setFont(sys::Font::system(12));
        detail->setTextColor(sys::Color::rgb255(136, 136, 136));
        content->addSubview(detail);

        auto strip = sys::Object::make<sys::View>(sys::Rect{12, 56, 296, 34});
        content->addSubview(strip);

        auto line = sys::Object::make<sys::View>(sys::Rect{0, kGroupRowHeight - 0.5, 320, 0.5});
        line->setBackgroundColor(sys::Color::rgb255(230, 230, 230));
        line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        content->addSubview(line);

        cell->groupTitleLabel_ = title;
        cell->groupDetailLabel_ = detail;
        cell->userDisplayView_ = strip;
        cell->awakeFromNib();
        return {cell};
    }
};

namespace {

[[maybe_unused]] const bool msgGroupCellNibRegistered =
    (sys::Nib::registerBuilder(MsgGroupCell::kNibName, MsgGroupCellNib::build), true);

}  // namespace

void MsgGroupCell::awakeFromNib() {
    const auto strip = userDisplayView();
    if (!avatarArray_.empty() || !strip) return;
    const double side = strip->frame().height();
    for (std::size_t i = 0; i < kAvatarCount; ++i) {
        auto avatar = sys::Object::make<QYCircleImageView>(side / 2);
        sys::Rect frame = avatar->frame();
        frame.origin.x = (side + 10) * static_cast<double>(i);
        avatar->setFrame(frame);
        strip->addSubview(avatar);
        avatarArray_.push_back(std::move(avatar));
    }
}

sys::AttributedString MsgGroupCell::detailText(const GroupModel& group) {
    const std::string share = group.percent + "%";
    const std::string average = group.averagePercent + "%";
    const std::string averagePart =
        group.averagePercent.empty() ? "" : "，drapolix平均值" + average;
    const std::string text = "（" + group.count + "人，占粉丝的" + share + averagePart + "）";

    sys::AttributedString detail(text);
    colourAt(detail, text, text.find(group.count), group.count, kGroupPink);
    colourAt(detail, text, text.find(share), share, kGroupPink);
    if (!group.averagePercent.empty()) {
        const bool below = sys::TextNumbers::integerValue(group.percent) <
                           sys::TextNumbers::integerValue(group.averagePercent);
        colourAt(detail, text, text.rfind(average), average, below ? kGroupGreen : kGroupPink);
    }
    return detail;
}

void MsgGroupCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto group = std::dynamic_pointer_cast<GroupModel>(item);
    if (!group) return;
    if (const auto label = groupTitleLabel()) label->setText(group->title);
    if (const auto label = groupDetailLabel()) label->setAttributedText(detailText(*group));
    refreshHeaderViewWithArray(group->userArray);
}

void MsgGroupCell::refreshHeaderViewWithArray(const std::vector<std::shared_ptr<UserInfo>>& users) {
    for (std::size_t i = 0; i < avatarArray_.size(); ++i) {
        const auto& avatar = avatarArray_[i];
        if (i < users.size()) {
            avatar->setHidden(false);
            avatar->setImageWithUrl(users[i]->avatarUrl(), sys::Image::named("placeHolder_header"));
        } else {
            avatar->setHidden(true);
        }
    }
}

std::optional<double> MsgGroupCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kGroupRowHeight;
}
