/*
 * Shows an omnibus at the top of its detail collection: picture, title, the goddess with avatar
 * and signature, a text of variable length and a tag cloud. Refreshing fills the views, measures
 * the text, lays everything out and then sets the header's own height from the result. The text's
 * measured height is kept together with the width it was measured for, so layout passes at an
 * unchanged width reuse it.
 */
#include "feeds/OmnibusDetailHeaderView.h"

#include "account/UserInfo.h"
#include "feeds/CircleTagsView.h"
#include "feeds/OmnibusModel.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYAvatarView.h"

namespace {

constexpr double kMargin = 10;
constexpr double kPhotoHeight = 240;
constexpr double kAvatarSide = 50;
constexpr double kDetailFontSize = 13;
constexpr double kDetailLineSpacing = 6;

std::shared_ptr<sys::Label> headerLabel(double fontSize, sys::Color color, bool bold = false) {
    auto text = std::make_shared<sys::Label>(sys::Rect{});
    text->setFont(bold ? sys::Font::boldSystem(fontSize) : sys::Font::system(fontSize));
    text->setTextColor(color);
    text->setBackgroundColor(sys::Color::clear());
    return text;
}

}  // namespace

OmnibusDetailHeaderView::OmnibusDetailHeaderView(sys::Rect frame)
    : sys::CollectionReusableView(frame) {
    setBackgroundColor(sys::Color::whiteColor());
    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    photoIV_->setClipsToBounds(true);
    titleLabel_ = headerLabel(16, sys::Color::black(), true);
    // The radius is half the side, 25 of 50, which makes the avatar a full circle.
    avatarView_ = sys::View::make<QYAvatarView>(kAvatarSide / 2);
    avatarView_->setBorderColor(sys::Color::whiteColor());
    avatarView_->setBorderWidth(5);
    nicknameLabel_ = headerLabel(14, sys::Color::black());
    introLabel_ = headerLabel(12, sys::Color::white(0.5));
    detailLabel_ = headerLabel(kDetailFontSize, sys::Color::white(0.3));
    detailLabel_->setNumberOfLines(0);
    tagsView_ = std::make_shared<sys::View>(sys::Rect{});
    tagsCloud_ = sys::View::make<CircleTagsView>(sys::Rect{});
    tagsView_->addSubview(tagsCloud_);
    for (const sys::ViewPtr& view :
         std::initializer_list<sys::ViewPtr>{photoIV_, titleLabel_, avatarView_, nicknameLabel_,
                                             introLabel_, detailLabel_, tagsView_}) {
        addSubview(view);
    }
}

// Stacks the views from top to bottom, each placed by the one above. At width 320 the title runs
// from 248 to 268, the avatar from 276 to 326, the text starts at 336, and the nickname begins at
// x 70 with a width of 240.
void OmnibusDetailHeaderView::layoutSubviews() {
    sys::CollectionReusableView::layoutSubviews();
    const double width = bounds().width();
    const double textWidth = width - 2 * kMargin;
    // The text is measured when it changes; only a new width asks for a new measure.
    if (textWidth != measuredWidth_) measureDetail();
    photoIV_->setFrame({0, 0, width, kPhotoHeight});
    titleLabel_->setFrame({kMargin, kPhotoHeight + 8, textWidth, 20});
    const double avatarY = titleLabel_->frame().maxY() + 8;
    avatarView_->setFrame({kMargin, avatarY, kAvatarSide, kAvatarSide});
    const double besideAvatar = kMargin + kAvatarSide + 10;
    nicknameLabel_->setFrame({besideAvatar, avatarY + 6, width - besideAvatar - kMargin, 18});
    introLabel_->setFrame({besideAvatar, avatarY + 28, width - besideAvatar - kMargin, 16});
    detailLabel_->setFrame({kMargin, avatarY + kAvatarSide + 10, textWidth, detailHeight_});
    tagsView_->setFrame({0, detailLabel_->frame().maxY() + 10, width, kTagsHeight});
    tagsCloud_->setFrame(tagsView_->bounds());
}

// Font size and line spacing must match those of the attributed text set in
// refreshViewWithOmnibusModel, or the label's frame won't fit its lines. The height limit of 10000
// leaves room for long texts.
void OmnibusDetailHeaderView::measureDetail() {
    measuredWidth_ = bounds().width() - 2 * kMargin;
    detailHeight_ = sys::Font::measure(detailLabel_->text(), sys::Font::system(kDetailFontSize),
                                       {measuredWidth_, 10000}, kDetailLineSpacing)
                        .height;
}

void OmnibusDetailHeaderView::refreshViewWithOmnibusModel(const OmnibusModel& omnibus) {
    sys::setImageWithURL(photoIV_, omnibus.photo());
    titleLabel_->setText(omnibus.title());
    const auto& goddess = omnibus.user();
    // An omnibus without a user gives an empty address here and empty labels below, so nothing of
    // a former goddess's name or signature stays.
    avatarView_->setImageWithUrl(
        imageUrlAdjustWithType(goddess ? goddess->avatarUrl() : std::string(), 2),
        sys::Image::named("placeHolder_header"));
    nicknameLabel_->setText(goddess ? goddess->nickName() : std::string());
    introLabel_->setText(goddess ? goddess->signature() : std::string());
    sys::AttributedString detail(GlobalConfig::convertToString(sys::Value(omnibus.msg())),
                                 sys::Font::system(kDetailFontSize));
    detail.setLineSpacing(kDetailLineSpacing);
    detailLabel_->setAttributedText(std::move(detail));
    // Needed although layout can measure too: layoutSubviews compares widths alone, and a new text
    // at the same width would keep the old height.
    measureDetail();

    // Called directly because the frame of the tags view is read just below and must already
    // reflect the new text.
    layoutSubviews();
    tagsCloud_->setTagsArray(omnibus.tagsArray().value_or(std::vector<std::string>{}));

    sys::Rect frame = this->frame();
    // The height alone changes, to 5 below the tags. Whoever places this header can read its
    // needed height from the frame after a refresh.
    frame.size.height = tagsView_->frame().maxY() + 5;
    setFrame(frame);
}
