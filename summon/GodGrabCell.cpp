/*
 * Builds a list row in code, registered under a nib name, and fills it from a GodGrabModel. The
 * constructor loads the row, finds its parts by tag and puts it in the content view.
 * onReloadData() then sets avatar, time and nickname and hands over to refreshStatus(), which
 * styles the outcome from the cell's own model item. A tap on the avatar climbs the view tree to
 * the enclosing cell, which opens the user's profile. Parts that were not found stay null and are
 * skipped.
 */
#include "summon/GodGrabCell.h"

#include "homes/UserProfileVC.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "summon/GodGrabModel.h"
#include "summon/RootNavigation.h"
#include "ui/NSString_Extra.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

constexpr double kGrabRowAvatarSize = 50;
const sys::Color kGrabRowPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kGrabRowDarkGrey = sys::Color::white(1.0 / 3);
const sys::Color kGrabRowGreen = sys::Color::rgb255(0x26, 0xba, 0x12);

std::shared_ptr<sys::Label> makeGrabRowLabel(sys::Rect frame, double fontSize, sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    return label;
}

// The row of the interface file: avatar on the left, nickname above the request box and the
// time below it, the outcome on the right.
std::vector<sys::ViewPtr> buildRow(sys::Object*) {
    // Laid out for the default cell width; the autoresizing masks below adapt the row to the real
    // one.
    const double width = sys::TableViewCell::kDefaultWidth;
    auto base = std::make_shared<sys::View>(sys::Rect{0, 0, width, GodGrabCell::kRowHeight});
    base->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    base->setBackgroundColor(sys::Color::whiteColor());

    auto header =
        std::make_shared<sys::ImageView>(sys::Rect{10, 15, kGrabRowAvatarSize, kGrabRowAvatarSize});
    header->setTag(GodGrabCell::kHeaderTag);
    header->setContentMode(sys::ContentMode::ScaleAspectFill);
    header->layer().cornerRadius = kGrabRowAvatarSize / 2;
    header->setClipsToBounds(true);
    // Image views ignore touches by default, so without this the tap recognizer would never fire.
    header->setUserInteractionEnabled(true);
    // The tap reaches the cell that holds the row at the time of the tap.
    header->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([](sys::GestureRecognizer& recognizer) {
            // The builder gets no cell to capture, so the handler looks for one among the
            // superviews, starting at the avatar itself. If none is found the tap does nothing.
            for (auto view = recognizer.view(); view; view = view->superview()) {
                if (const auto cell = std::dynamic_pointer_cast<GodGrabCell>(view)) {
                    cell->onClickPhoto(recognizer);
                    return;
                }
            }
        }));
    base->addSubview(header);

    auto nickname =
        makeGrabRowLabel({GodGrabCell::kRequestX, 10, 150, 18}, 14, sys::Color::black());
    nickname->setTag(GodGrabCell::kNicknameTag);
    base->addSubview(nickname);

    auto date = makeGrabRowLabel({GodGrabCell::kRequestX, 64, 150, 13}, 10, sys::Color::white(0.6));
    date->setTag(GodGrabCell::kDateTag);
    base->addSubview(date);

    // At width 320 the text box spans x 210 to 290 and the arrow 298 to 306. The flexible left
    // margin keeps both at the same distance from the right edge when the row widens.
    auto status = makeGrabRowLabel({width - 110, 25, 80, 30}, 14, kGrabRowDarkGrey);
    status->setTag(GodGrabCell::kStatusTag);
    status->setTextAlignment(sys::TextAlignment::Right);
    status->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    base->addSubview(status);

    auto arrow = std::make_shared<sys::ImageView>(sys::Rect{width - 22, 33, 8, 14});
    arrow->setImage(sys::Image::named("grab_arrow"));
    arrow->setTag(GodGrabCell::kArrowTag);
    arrow->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    // Hidden until refreshStatus() meets a won summons.
    arrow->setHidden(true);
    base->addSubview(arrow);

    auto line =
        std::make_shared<sys::View>(sys::Rect{10, GodGrabCell::kRowHeight - 0.5, width - 10, 0.5});
    line->setBackgroundColor(sys::Color::white(0.9));
    line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    base->addSubview(line);
    return {base};
}

// Null when the base is missing, when no view carries the tag or when the tagged view is of
// another type, so callers must check before use.
template <class T>
std::shared_ptr<T> grabRowPart(const std::shared_ptr<sys::View>& base, std::int64_t tag) {
    return base ? std::dynamic_pointer_cast<T>(base->viewWithTag(tag)) : nullptr;
}

}  // namespace

GodGrabCell::GodGrabCell(std::string reuseIdentifier)
    : TNTableViewCell(sys::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // A function-local static, so the builder is registered once, by the first cell made. It has
    // to precede loadNibNamed() below, which looks the builder up by name.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, buildRow), true);
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const auto views = sys::Nib::loadNibNamed(kNibName, this);
    // If the nib yields no view, an empty one stands in: subclasses still get a base to add to,
    // and the tagged parts are null.
    baseView_ = views.empty() ? std::make_shared<sys::View>(bounds()) : views.front();
    date_ = grabRowPart<sys::Label>(baseView_, kDateTag);
    header_ = grabRowPart<sys::ImageView>(baseView_, kHeaderTag);
    nickname_ = grabRowPart<sys::Label>(baseView_, kNicknameTag);
    status_ = grabRowPart<sys::Label>(baseView_, kStatusTag);
    arrow_ = grabRowPart<sys::ImageView>(baseView_, kArrowTag);
    contentView()->addSubview(baseView_);
}

std::optional<double> GodGrabCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kRowHeight;
}

void GodGrabCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto summons = std::dynamic_pointer_cast<GodGrabModel>(item);
    // An item of another type leaves the row showing what it showed before.
    if (!summons) return;
    if (header_) {
        sys::setImageWithURL(header_, imageUrlAdjustWithType(summons->avatar(), 2),
                             sys::Image::named("AvatarDefault"));
    }
    if (date_) date_->setText(summons->format_time());
    if (nickname_) {
        // A summons without a nickname leaves the label empty.
        nickname_->setText(
            summons->hasNickname()
                ? appendObject(summons->nickname(), sys::Value(std::string(" 说："))).value_or("")
                : "");
    }
    // Reads modelItem(), not `item`, so the outcome matches this row only if the cell's model item
    // has been set to it by now.
    refreshStatus();
}

// Can also be called on its own when the summons changes, without reloading the avatar and the
// texts.
void GodGrabCell::refreshStatus() {
    const auto summons = std::dynamic_pointer_cast<GodGrabModel>(modelItem());
    if (!summons || !status_ || !arrow_) return;
    status_->setTextAlignment(sys::TextAlignment::Right);
    // Each branch sets text, colour, font and arrow, because a reused cell still carries the look
    // of its last row. A row that was won and then shows a count, for instance, must lose the
    // arrow and go from 14 to 25 points.
    switch (summons->status()) {
        case GodGrabModel::Won:
            status_->setText(kWonText);
            status_->setTextColor(kGrabRowGreen);
            status_->setFont(sys::Font::system(14));
            arrow_->setHidden(false);
            break;
        case GodGrabModel::Lost:
            status_->setText(kLostText);
            status_->setTextColor(kGrabRowDarkGrey);
            status_->setFont(sys::Font::system(14));
            arrow_->setHidden(true);
            break;
        // Any status other than won or lost shows the count.
        default:
            status_->setText(summons->num());
            status_->setTextColor(kGrabRowPink);
            status_->setFont(sys::Font::system(25));
            arrow_->setHidden(true);
            break;
    }
}

void GodGrabCell::onClickPhoto(sys::GestureRecognizer& recognizer) {
    // A recognizer may report several states for one gesture; acting on the end alone pushes one
    // page per tap.
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    const auto summons = std::dynamic_pointer_cast<GodGrabModel>(modelItem());
    const auto navigator = appRootNavigator();
    // Without a summons or a root navigation stack there is no page to open or nowhere to push it,
    // so the tap is dropped.
    if (!summons || !navigator) return;
    navigator->pushViewController(UserProfileVC::pageOfUser(summons->uid(), false), true);
}
