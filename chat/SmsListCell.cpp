/*
 * Lays out what the chat's avatar rows share and handles the taps that open a profile or a
 * full-screen picture. The time label is the anchor: its text and frame have to be set before
 * layoutText or layoutPicture run, since both take their top and side edges from it. Those two
 * also resize the cell itself, and prototypeHeight reads that height back to measure a row without
 * showing it.
 */
#include "chat/SmsListCell.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/MessageModel.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/File.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/NSDate_Category.h"
#include "ui/QYCircleImageView.h"
#include "ui/QYScaleImageView.h"

namespace {

// The own profile and the other side's are of opposite kinds; gender 0 sees the others as plain
// users. With nobody signed in, the others are goddesses.
void pushProfile(const std::string& uid, bool ownProfile) {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const bool genderZero = user && user->gender() == 0;
    // True when the two flags agree. A gender 1 user opening another's profile gives false ==
    // false, a goddess's page; opening his own gives false == true, a plain user's page. For
    // gender 0 both results are reversed.
    AppDelegate::pushOnRootNavigator(UserProfileVC::pageOfUser(uid, genderZero == ownProfile));
}

}  // namespace

SmsListCell::SmsListCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : TNTableViewCell(style, std::move(reuseIdentifier)) {}

void SmsListCell::afterInit() {
    TNTableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    setBackgroundColor(sys::Color::clear());
    contentView()->setBackgroundColor(sys::Color::clear());

    avatar_ = sys::View::make<QYCircleImageView>(sys::Rect{10, 10, kAvatarSize, kAvatarSize});
    avatar_->setBorderWidth(4.5);
    avatar_->setBorderColor(sys::Color::whiteColor());
    avatar_->setUserInteractionEnabled(true);
    contentView()->addSubview(avatar_);

    // The width stays 0 until showAvatarAndTime sets a text.
    timeLabel_ = sys::View::make<sys::Label>(sys::Rect{0, 10, 0, kTimeLabelHeight});
    timeLabel_->setTextAlignment(sys::TextAlignment::Center);
    timeLabel_->setBackgroundColor(sys::Color::clear());
    timeLabel_->setFont(sys::Font::system(10));
    timeLabel_->setTextColor(*sys::Color::fromHex("AAAAAA"));
    contentView()->addSubview(timeLabel_);
}

std::shared_ptr<MessageModel> SmsListCell::message() const {
    return std::dynamic_pointer_cast<MessageModel>(modelItem());
}

void SmsListCell::showAvatarAndTime(const MessageModel& item) {
    if (!measuringOnly_) showAvatar(item);
    // A model with no IM message behind it is formatted as timestamp 0.
    timeLabel_->setText(
        exactFormattedTimeFromTimeInterval(item.message ? item.message->timestamp() : 0));
    timeLabel_->sizeToFit();
    sys::Rect rect = timeLabel_->frame();
    // sizeToFit also changes the height; putting the fixed one back keeps contentTop the same
    // whatever the text measures.
    rect.size.height = kTimeLabelHeight;
    timeLabel_->setFrame(rect);
}

void SmsListCell::showAvatar(const MessageModel& item) {
    const auto placeholder = sys::Image::named(kAvatarPlaceholder);
    // Set first, so that a reused row does not keep the previous sender's face while the new
    // picture loads or when there is no URL.
    avatar_->setImage(placeholder);
    if (GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(item.headImageURL))) {
        avatar_->setImageWithUrl(item.headImageURL, placeholder);
    }
}

// A label at y 10 and 12 high puts the content at 24.
double SmsListCell::contentTop() const {
    return timeLabel_->frame().maxY() + 2;
}

void SmsListCell::showProfileVCWithUid(const std::string& uid) {
    pushProfile(uid, false);
}

void SmsListCell::showCurProfileVC() {
    pushProfile(UserCenter::currentUserID(), true);
}

// In a 320-point row, a left label starting at 70 allows 320 - 70 - 20 = 230; a right label ending
// at 250 allows 230 as well.
double SmsListCell::contentWidthLimit(bool right) const {
    return right ? timeLabel_->frame().maxX() - 20
                 : frame().size.width - timeLabel_->frame().minX() - 20;
}

void SmsListCell::layoutText(sys::Label& label, const MessageModel& item, bool right) {
    const double width = frame().size.width;
    const sys::Size measured =
        GlobalConfig::getAdjustHeightOfContent(item.content, contentWidthLimit(right), 14);
    // On the right the text ends an avatar's width plus 20 points before the row's edge: 100-point
    // text in a 320-point row starts at 320 - 50 - 20 - 100 = 150.
    const double x = right ? width - avatar_->frame().size.width - 20 - measured.width
                           : timeLabel_->frame().minX();
    label.setFrame({x, contentTop(), measured.width, measured.height});
    label.setText(item.content);
    // The avatar sets the minimum for short texts. A label from 24 to 41 asks for 51, but an
    // avatar ending at 60 makes the row 65 high.
    const double height = std::max(label.frame().maxY() + 10, avatar_->frame().maxY() + 5);
    setFrame({frame().origin.x, frame().origin.y, width, height});
}

void SmsListCell::layoutPicture(sys::ImageView& imageView, const MessageModel& item, bool right) {
    // The sender's row prefers the full image and the receiver's the thumbnail. A missing
    // thumbnail falls back to the full image, then to the failure picture; if that is missing too,
    // the size is zero and the row still gets a height.
    sys::ImagePtr picture = item.isSender ? item.image : item.thumbnailImage;
    if (!picture) picture = item.image;
    if (!picture) picture = sys::Image::named("msg_imagedownloadfail.png");
    // The model carries its pictures already sized for the row: shown at their own size.
    const sys::Size size = picture ? picture->size() : sys::Size{};
    imageView.setImage(picture);
    // The right side aligns the picture's right edge with the time label's: 120 points wide and a
    // label ending at 250 give x 130.
    const double x = right ? timeLabel_->frame().maxX() - size.width : timeLabel_->frame().minX();
    imageView.setFrame({x, contentTop(), size.width, size.height});
    setFrame(
        {frame().origin.x, frame().origin.y, frame().size.width, imageView.frame().maxY() + 10});
}

void SmsListCell::openPicture(const sys::ImageView& imageView) {
    const auto item = message();
    const auto window = this->window();
    if (!item || !window) return;
    // The viewer is added to the window, so the picture's place in the row has to be converted to
    // window coordinates for the animation to start there.
    const sys::Rect rect = imageView.convertRect(imageView.bounds(), window.get());
    auto viewer = sys::View::make<QYScaleImageView>(rect);
    window->addSubview(viewer);
    viewer->startScaleAnimatingWithRect(rect, true, true);

    // Holds the viewer weakly, so a file that arrives after the viewer is gone is dropped. An
    // empty path or an unreadable file leaves the viewer's image unchanged.
    const auto show = [weakViewer =
                           std::weak_ptr<QYScaleImageView>(viewer)](const std::string& path) {
        const auto viewer = weakViewer.lock();
        if (!viewer || path.empty()) return;
        if (const auto data = sys::readFile(path)) viewer->setImage(sys::Image::decode(*data));
    };
    // Both the finished status and a non-empty path are required before the local file is used;
    // otherwise the attachment is fetched.
    const bool downloaded = item->messageBody &&
                            item->messageBody->attachmentStatus == sys::IMDownloadStatus::Succeeded;
    if (downloaded && !item->localPath.empty()) {
        show(item->localPath);
        return;
    }
    viewer->startLoadingAnimation();
    sys::IMClient::shared().asyncFetchMessageAttachments(
        item->message,
        inSession([weakViewer = std::weak_ptr<QYScaleImageView>(viewer), show,
                   localPath = item->localPath](const sys::IMMessagePtr& message,
                                                const std::optional<sys::Error>& error) {
            // Stopped before the error check, so a failed fetch also ends the loading animation.
            if (const auto viewer = weakViewer.lock()) viewer->stopLoadingAnimation();
            if (error) return;
            const auto body = message ? message->firstBody() : std::nullopt;
            // The fetched message's own path comes first, as the captured one was read before the
            // download; it serves only when no body came back.
            show(body ? body->localPath : localPath);
        }));
}
