/*
 * Draws one show and turns taps on it into navigation, a like request or voice playback. The
 * subviews are built once, in an order that matters for touches, and setProductItem then fills
 * them for whichever record the tile is given. The record is shared with its owner, so a confirmed
 * like is written into it first and the tile is redrawn from it. Requests outlive both the tile
 * and its current record, so their callbacks hold the tile weakly and check what it shows before
 * drawing.
 */
#include "homes/GoddessProfileItemView.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/ProductItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"
#include "summon/voice/QYDownloadRecord.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIView_Frame.h"

namespace {

constexpr double kPhotoTop = 10;
constexpr double kPhotoHeight = 220;
constexpr double kFavSide = 30;
constexpr double kCommentHeight = 44;
constexpr double kVoiceSide = 40;

// The label comes back with an empty frame; the caller places it or sizes it to its text.
std::shared_ptr<sys::Label> addLabel(sys::View& parent, double fontSize, sys::Color colour) {
    auto label = std::make_shared<sys::Label>(sys::Rect{});
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

}  // namespace

GoddessProfileItemView::GoddessProfileItemView(sys::Rect frame) : sys::View(frame) {}

void GoddessProfileItemView::afterInit() {
    const double w = width(*this);
    const double h = height(*this);
    // Needs shared_from_this, which does not work in a constructor, so the building is done here.
    // The buttons belong to the tile, and handlers holding it strongly would form a cycle that
    // keeps it alive.
    const std::weak_ptr<GoddessProfileItemView> weakSelf =
        std::static_pointer_cast<GoddessProfileItemView>(shared_from_this());

    // Added first and as large as the tile, so it lies beneath everything else. The photo, shade,
    // comment and line refuse touches and let them fall through to it, while the like and voice
    // buttons, added later, take their own.
    cover_ = std::make_shared<sys::Button>(bounds());
    cover_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onCoverClicked();
    });
    addSubview(cover_);

    photo_ = std::make_shared<sys::ImageView>(sys::Rect{0, kPhotoTop, w, kPhotoHeight});
    photo_->setContentMode(sys::ContentMode::ScaleAspectFill);
    photo_->setClipsToBounds(true);
    photo_->setUserInteractionEnabled(false);
    addSubview(photo_);
    auto shade = std::make_shared<sys::View>(photo_->frame());
    shade->setBackgroundColor(sys::Color::black().withAlpha(0.05));
    shade->setUserInteractionEnabled(false);
    addSubview(shade);

    favButton_ = std::make_shared<sys::Button>(
        sys::Rect{right(*photo_) - kFavSide, bottom(*photo_) - kFavSide, kFavSide, kFavSide});
    favButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFav();
    });
    addSubview(favButton_);
    favCount_ = addLabel(*this, 12, sys::Color::whiteColor());
    favCount_->setFrame({left(*favButton_) - 40, 0, 40, 15});
    setCenterY(*favCount_, centerY(*favButton_));
    favCount_->setTextAlignment(sys::TextAlignment::Right);

    const auto clockImage = sys::Image::named("Clock.png");
    // A missing image still gets a 10 by 10 place, because the comment and the voice button are
    // laid out from the clock's bottom edge.
    const sys::Size clockSize = clockImage ? clockImage->size() : sys::Size{10, 10};
    clock_ = std::make_shared<sys::ImageView>(sys::Rect{{}, clockSize});
    clock_->setImage(clockImage);
    // Puts the clock's left edge at 0 and its top 6 below the photo, at 236. With the 10-high
    // fallback the comment then runs from 246 to 290, just above the bottom line at 292 of a
    // 295-high tile.
    clock_->setCenter({clockSize.width / 2, bottom(*photo_) + 6 + clockSize.height / 2});
    addSubview(clock_);
    time_ = addLabel(*this, 10, sys::Color::named("lightGray").value());

    comment_ = addLabel(*this, 13, sys::Color::black());
    comment_->setFrame({0, bottom(*clock_), w, kCommentHeight});
    comment_->setNumberOfLines(0);
    comment_->setUserInteractionEnabled(false);

    voiceButton_ = std::make_shared<sys::Button>(
        sys::Rect{(w - kVoiceSide) / 2, top(*comment_) + 2, kVoiceSide, kVoiceSide});
    voiceButton_->setImage(sys::Image::named("circle_black.png"));
    voiceButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onVOiceButton();
    });
    addSubview(voiceButton_);
    voiceAnimation_ = sys::View::make<QYWhiteVoiceAnimationView>(sys::Rect{0, 0, 20, 19});
    voiceAnimation_->setStaticImageName("volume_white_0003");
    voiceAnimation_->setCenter(voiceButton_->center());
    voiceAnimation_->setUserInteractionEnabled(false);
    addSubview(voiceAnimation_);

    auto line = std::make_shared<sys::View>(sys::Rect{0, h - 3, w, 3});
    line->setBackgroundColor(sys::Color::black());
    line->setUserInteractionEnabled(false);
    addSubview(line);
}

void GoddessProfileItemView::setProductItem(std::shared_ptr<ProductItem> item) {
    productItem_ = std::move(item);
    // With no record the old contents stay on the tile, but taps do nothing, as each handler
    // checks the record first.
    if (!productItem_) return;
    const ProductItem& show = *productItem_;
    sys::setImageWithURL(photo_, show.img, sys::Image::named("placeHolder_image_01"));
    time_->setText(show.formatTime);
    time_->sizeToFit();
    // The centre is half the text's width plus 12, so the left edge stays at 12 for a time of any
    // length. The width must be fitted first.
    time_->setCenter({width(*time_) / 2 + 12, centerY(*clock_)});
    // All three are hidden before a choice is made, since a reused tile may still show the
    // previous record's comment or voice button. A record with neither leaves the area empty.
    voiceButton_->setHidden(true);
    comment_->setHidden(true);
    voiceAnimation_->setHidden(true);
    if (!show.comment.empty()) {
        comment_->setText(show.comment);
        comment_->setHidden(false);
    } else if (!show.voiceUrl.empty()) {
        voiceButton_->setHidden(false);
        voiceAnimation_->setHidden(false);
    }
    refreshFavButton();
    favCount_->setText(show.favCount);
}

void GoddessProfileItemView::refreshFavButton() {
    const bool liked = productItem_ && productItem_->isFav;
    const auto image = sys::Image::named(liked ? "icon_fav_white_h" : "icon_fav_white");
    // Both states get the same image, so a pressed button does not fall back to an outdated mark.
    favButton_->setImage(image, sys::ControlState::Normal);
    favButton_->setImage(image, sys::ControlState::Highlighted);
}

void GoddessProfileItemView::onCoverClicked() {
    if (!productItem_) return;
    if (!UserCenter::hasLogin()) {
        LoadingHud::showError(kSignInNotice, nullptr);
        return;
    }
    // The viewer's gender picks the page: 0 gets the goddess's scene page, 1 the goods page with
    // all scenes shown. Any other value opens nothing.
    switch (UserCenter::currentUserGender()) {
        case 0: {
            auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
            detail->setSid(productItem_->productID);
            AppDelegate::pushOnRootNavigator(detail);
            break;
        }
        case 1: {
            auto detail = sys::ViewController::make<GoodsDetailOfSceneVC>();
            detail->setSid(productItem_->productID);
            detail->setShowAllScene(true);
            AppDelegate::pushOnRootNavigator(detail);
            break;
        }
        default:
            break;
    }
}

void GoddessProfileItemView::onClickFav() {
    if (!productItem_ || liking_) return;
    liking_ = true;
    const std::weak_ptr<GoddessProfileItemView> weakSelf =
        std::static_pointer_cast<GoddessProfileItemView>(shared_from_this());
    // The record and the direction are fixed at the tap, because the tile may be given another
    // record before the answer comes.
    const std::shared_ptr<ProductItem> show = productItem_;
    const bool adding = !show->isFav;
    auto answered = [weakSelf, show, adding](bool success, std::optional<sys::Error> error) {
        const auto self = weakSelf.lock();
        // Released on failure as well, or the tile would ignore every later like. The record is
        // still updated when the tile itself is gone.
        if (self) self->liking_ = false;
        if (!success) {
            GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
            return;
        }
        show->isFav = adding;
        const std::int64_t count = sys::TextNumbers::integerValue(show->favCount);
        // The count is kept as text. Adding lifts a negative count to 0 first, so "-2" becomes
        // "1"; removing takes one off a positive count, so "5" becomes "4", and leaves "0" as it
        // is.
        show->favCount = std::to_string(adding ? std::max<std::int64_t>(count, 0) + 1
                                               : (count > 0 ? count - 1 : count));
        // Redraws only if this record is still the one shown; otherwise the old show would replace
        // the new one on the tile.
        if (self && self->productItem_ == show) self->setProductItem(show);
    };
    if (adding) {
        RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
            GlobalConfig::convertToString(sys::Value(show->gid)), show->userID, "1",
            show->productID, std::move(answered));
    } else {
        RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
            show->gid, std::move(answered));
    }
}

void GoddessProfileItemView::onVOiceButton() {
    if (!productItem_ || productItem_->voiceUrl.empty()) return;
    const std::string url = productItem_->voiceUrl;
    const std::weak_ptr<GoddessProfileItemView> weakSelf =
        std::static_pointer_cast<GoddessProfileItemView>(shared_from_this());
    QYDownloadRecord::downloadRecord(
        url, QYRecordAudio::cacheAudioPath(url),
        [weakSelf](bool success, const std::optional<sys::Data>& data) {
            // A failed or empty download ends quietly, with no sound and no animation.
            if (!success || !data || data->empty()) return;
            QYRecordAudio::sharedInstance().play(data, [weakSelf](RecordAudioStatus status) {
                // The status is handed to postInSession before it touches the view, and the tile
                // is looked up inside the posted step because it may be gone by then. Statuses
                // other than these two leave the animation as it is.
                postInSession([weakSelf, status] {
                    const auto self = weakSelf.lock();
                    if (!self) return;
                    if (status == RecordAudioStatus::PlayPreparing) {
                        self->voiceAnimation_->startVoiceAnimating();
                    } else if (status == RecordAudioStatus::PlayStopped) {
                        self->voiceAnimation_->stopVoiceAnimating();
                    }
                });
            });
        });
}
