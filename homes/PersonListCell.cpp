/*
 * Builds the row's views in code under a nib name and later fills them from a person. The content
 * view owns what build creates, while the cell keeps weak references, so the filling code checks
 * each accessor for null before use. onReloadData writes the texts and pictures and passes the
 * tags to showTags, which replaces the tag cloud. That goes through setTagsHeight, which also
 * moves the hobby and job lines, so the layout depends on the tags of the current person.
 */
#include "homes/PersonListCell.h"

#include "account/Constellation.h"
#include "account/PeopleModelItem.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"

TN_REGISTER_TABLE_CELL(PersonListCell, TNTableViewCell);

namespace {

constexpr double kPersonAvatarSize = 56;
// The text column starts 12 points right of the avatar: 12 + 56 + 12 = 80.
constexpr double kPersonTextX = 80;
constexpr double kPersonTagsY = 29;
constexpr double kPersonLineHeight = 14;
constexpr double kPersonCountersWidth = 90;
const sys::Color kPersonGoddessPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kPersonManBlue = sys::Color::rgb255(48, 187, 232);
const sys::Color kPersonGrey = sys::Color::white(0.5);

// The parent's subviews hold the label, so a caller may store the returned pointer in a weak
// field.
std::shared_ptr<sys::Label> addPersonLabel(sys::View& parent, sys::Rect frame, double fontSize,
                                           sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

// Pinned to the row's right edge.
std::shared_ptr<sys::Label> addRightLabel(sys::View& parent, double y, double fontSize) {
    // The frame ends 12 points before the default width, and the flexible left margin keeps that
    // gap when the row gets wider.
    auto label = addPersonLabel(
        parent,
        {TNTableViewCell::kDefaultWidth - kPersonCountersWidth - 12, y, kPersonCountersWidth, 16},
        fontSize, kPersonGrey);
    label->setTextAlignment(sys::TextAlignment::Right);
    label->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    return label;
}

// "喜欢了%@件" and the like: nothing below 1; otherwise all of it at 9 points with the number
// in pink.
void showGoodsCount(sys::Label& label, const std::string& format, const std::string& count) {
    // An empty count is treated like "0". Both kinds of text are cleared, so a reused row cannot
    // go on showing an earlier number.
    if (sys::TextNumbers::integerValue(count) < 1) {
        label.setAttributedText(std::nullopt);
        label.setText("");
        return;
    }
    // The format must contain "%@"; the two characters are cut out and the count is put in their
    // place.
    const std::size_t at = format.find("%@");
    const std::string text = format.substr(0, at) + count + format.substr(at + 2);
    sys::AttributedString attributed(text, sys::Font::system(9));
    // find gives a byte offset, but the range counts UTF-16 units, so the text before the number
    // is measured again. In "购买了12件" the number starts at byte 9, which is unit 3, and is 2 units
    // long.
    attributed.setColor(kPersonGoddessPink,
                        {sys::TextRange::utf16Length(text.substr(0, text.find(count))),
                         sys::TextRange::utf16Length(count)});
    label.setAttributedText(std::move(attributed));
}

}  // namespace

// The comma runs the registration for its side effect and leaves true as the value of the
// constant.
const bool PersonListCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

// The row: the round avatar on the left; the nickname, VIP mark, star sign and city on the
// first line; the tag cloud, style or hobbies and job below; the goods counters on the right.
std::vector<sys::ViewPtr> PersonListCell::build(sys::Object*) {
    auto cell = std::make_shared<PersonListCell>();
    cell->setFrame({0, 0, kDefaultWidth, kRowHeight});
    const auto& content = cell->contentView();

    auto header =
        std::make_shared<sys::ImageView>(sys::Rect{12, 12, kPersonAvatarSize, kPersonAvatarSize});
    header->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Half of 56 gives a radius of 28 and so a full circle; the picture is cut to it only because
    // clipping is turned on as well.
    header->layer().cornerRadius = kPersonAvatarSize / 2;
    header->setClipsToBounds(true);
    content->addSubview(header);
    // Stored after addSubview, when the content view already owns the picture; the weak field
    // alone would not keep it alive.
    cell->headerIV_ = header;

    cell->nicknameLabel_ =
        addPersonLabel(*content, {kPersonTextX, 8, 110, 18}, 15, kPersonGoddessPink);
    // The first line has fixed places: the nickname ends at 190, the VIP mark takes 192 to 208 and
    // the star sign 212 to 226. A long or short name does not move them.
    auto vip = std::make_shared<sys::ImageView>(sys::Rect{192, 11, 16, 12});
    vip->setImage(sys::Image::named("icon_vip"));
    content->addSubview(vip);
    cell->vipIV_ = vip;
    auto sign = std::make_shared<sys::ImageView>(sys::Rect{212, 10, 14, 14});
    content->addSubview(sign);
    cell->consIV_ = sign;
    cell->cityLabel_ = addRightLabel(*content, 9, 12);

    auto tags =
        std::make_shared<sys::View>(sys::Rect{kPersonTextX, kPersonTagsY, 220, kTagsHeight});
    // Anything reaching past the 220 by 14 box is cut off instead of running over the lines below.
    tags->setClipsToBounds(true);
    content->addSubview(tags);
    cell->tagsView_ = tags;
    // 46 and 62 are the places setTagsHeight works out for a full cloud: 29 + 14 + 3 = 46, then 46
    // + 14 + 2 = 62. Change them together.
    cell->hobLabel_ =
        addPersonLabel(*content, {kPersonTextX, 46, 140, kPersonLineHeight}, 12, kPersonGrey);
    cell->jobLabel_ =
        addPersonLabel(*content, {kPersonTextX, 62, 140, kPersonLineHeight}, 12, kPersonGrey);
    cell->favNumber_ = addRightLabel(*content, 44, 9);
    cell->buyerNumber_ = addRightLabel(*content, 60, 9);

    // A line half a point high, at 79.5, inside the row's bottom edge; it starts at 12 like the
    // avatar and stretches with the row.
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

// An item that is no UserInfo leaves the row as it was. The fields common to all people come from
// UserInfo, and the counters from a second cast further down.
void PersonListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    if (!person) return;
    const bool goddess = person->gender() == 0;
    if (const auto header = headerIV()) {
        sys::setImageWithURL(header, imageUrlAdjustWithType(person->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    if (const auto nickname = nicknameLabel()) {
        nickname->setText(person->nickName());
        nickname->setTextColor(goddess ? kPersonGoddessPink : kPersonManBlue);
    }
    if (const auto city = cityLabel()) city->setText(person->city());
    if (const auto vip = vipIV()) vip->setHidden(!person->isVIP());
    showTags(person->tags());
    if (const auto hob = hobLabel()) {
        // This is not the opposite of goddess: a gender of 2 gets the blue name but the hobbies
        // line, as it is neither 0 nor 1.
        const bool man = person->gender() == 1;
        const std::string& value = man ? person->kidName() : person->hobbies();
        // An empty value blanks the whole line, so the prefix never stands alone.
        hob->setText(value.empty() ? "" : (man ? "范儿：" : "爱好：") + value);
    }
    if (const auto job = jobLabel()) {
        job->setText(person->occupation().empty() ? "" : "职业：" + person->occupation());
    }
    // With no ID, or an ID the lookup does not find, the image is set to null, which removes the
    // sign of the earlier person.
    if (const auto sign = consIV()) {
        const auto constellation = person->constellationID().empty()
                                       ? nullptr
                                       : Constellation::getConstellationWithCid(
                                             person->constellationID(), person->gender());
        sign->setImage(constellation ? constellation->image() : nullptr);
    }
    // A plain UserInfo has no counts; the empty text then makes showGoodsCount clear both labels.
    const auto people = std::dynamic_pointer_cast<PeopleModelItem>(item);
    if (const auto fav = favNumber()) {
        showGoodsCount(*fav, "喜欢了%@件", people ? people->favNumber() : "");
    }
    if (const auto buy = buyerNumber()) {
        showGoodsCount(*buy, "购买了%@件", people ? people->buyNumber() : "");
    }
}

void PersonListCell::showTags(const sys::Value& tags) {
    const auto cloud = tagsView();
    if (!cloud) return;
    // Runs over a copy, because removeFromSuperview changes the list of subviews during the loop.
    for (const auto& view : std::vector(cloud->subviews())) view->removeFromSuperview();
    const std::vector<std::string> words = StarView::wordsOf(tags);
    if (words.empty()) {
        setTagsHeight(0);
        return;
    }
    // Needed even when the cloud looks unchanged: an earlier person without tags may have left its
    // height at 0.
    setTagsHeight(kTagsHeight);
    auto model = std::make_shared<StarModel>();
    model->opaque = 0.7;
    model->height = 12;
    model->fontSize = 10;
    model->interItemSpace = 1;
    cloud->addSubview(std::make_shared<StarView>(
        sys::Rect{0, 0, cloud->frame().width(), kTagsHeight}, words, model));
}

// Resizes the cloud and stacks the two lines under it. With a height of 14 the cloud ends at 43
// and the lines go to 46 and 62; with 0 it ends at 29 and they move up to 32 and 48. A missing
// line is skipped and takes no space.
void PersonListCell::setTagsHeight(double height) {
    const auto cloud = tagsView();
    if (!cloud) return;
    sys::Rect frame = cloud->frame();
    frame.size.height = height;
    cloud->setFrame(frame);
    double y = frame.maxY() + 3;
    for (const auto& line : {hobLabel(), jobLabel()}) {
        if (!line) continue;
        sys::Rect lineFrame = line->frame();
        lineFrame.origin.y = y;
        line->setFrame(lineFrame);
        y += kPersonLineHeight + 2;
    }
}
