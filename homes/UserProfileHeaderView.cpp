/*
 * Lays out a profile header from a user record and handles its taps. An update stores the record,
 * makes the missing views, then stacks the info block by a running y that each visible part pushes
 * down; the final y becomes the block's height and so the header's. A tap on one's own photo or
 * avatar opens the picker, whose result is uploaded, and the reply saves the user, caches the
 * picture and redraws. The layout steps read the stored record without checking it, so they may
 * run only after an update has set it.
 */
#include "homes/UserProfileHeaderView.h"

#include "account/PersonalInfoModificationVC.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "homes/UserProfileFamilyView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ImageCache.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "summon/voice/RecordPlayView.h"
#include "ui/GlobalConfig.h"
#include "ui/QYCircleImageView.h"
#include "ui/QYScaleImageView.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"
#include "ui/UIView_Frame.h"

namespace {

// Equal to the avatar's radius: the man's info block starts this far above the photo's lower edge,
// so the centre of his avatar falls on that edge. With a width of 320 the block starts at 280 and
// the avatar is centred at 320.
constexpr double kManAvatarOverlap = 40;
constexpr double kPhotoOffsetHeight = 200;
constexpr double kAudioRowHeight = 35;
constexpr double kFamilyRowHeight = 50;
const sys::Color kPink = sys::Color::rgb255(255, 100, 165);

std::vector<std::string> tagTexts(const sys::Value& tags) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < tags.count(); ++i) {
        const sys::Value& tag = tags.at(static_cast<std::int64_t>(i));
        // Entries that are not strings are skipped, so the result can be shorter than the list.
        if (tag.isString()) texts.push_back(tag.asString());
    }
    return texts;
}

// The info lines: each only with a value, one per line.
std::string infoLines(const UserInfo& user, bool weatherAfterCity) {
    std::string text;
    // The break goes before a line and only when text is already there, so no line added here
    // leaves a trailing break.
    const auto add = [&text](const std::string& line) {
        if (!text.empty()) text += "\n";
        text += line;
    };
    if (!user.city().empty()) {
        std::string city = user.city();
        // The weather has no line of its own: without a city it is not shown.
        if (weatherAfterCity && !user.weather().empty()) city += "  " + user.weather();
        add("城市：" + city);
    }
    if (!user.occupation().empty()) add("职业：" + user.occupation());
    if (!user.constellation().empty()) add("星座：" + user.constellation());
    if (!user.hobbies().empty()) add("爱好：" + user.hobbies());
    if (user.gender() == 1 && !user.kidName().empty()) add("范儿：" + user.kidName());
    if (user.gender() == 0 && user.buyer_num() > 0) {
        text += "\n已为" + std::to_string(user.buyer_num()) + "人提供穿衣建议";
    }
    return text;
}

// Creates the view and adds it to the parent on the first call only. Later calls ignore the frame
// and return the view where it stands, so whatever moves between records must be placed again by
// the caller.
template <class V>
std::shared_ptr<V> makeOnce(std::shared_ptr<V>& member, sys::View& parent, sys::Rect frame) {
    if (!member) {
        member = std::make_shared<V>(frame);
        parent.addSubview(member);
    }
    return member;
}

}  // namespace

std::shared_ptr<UserProfileHeaderView> UserProfileHeaderView::initWithUserInfo(
    std::shared_ptr<UserInfo> user, double width) {
    auto header = sys::View::make<UserProfileHeaderView>(sys::Rect{0, 0, width, 0});
    // The layout needs shared_from_this, which works only once a shared pointer owns the header,
    // so it runs here and not in the constructor. With a null user the header stays empty and of
    // height 0.
    header->updateWithUserInfo(std::move(user), width);
    return header;
}

UserProfileHeaderView::UserProfileHeaderView(sys::Rect frame)
    : sys::View(frame), headerWidth_(frame.width()) {}

bool UserProfileHeaderView::showsOwnProfile() const {
    return UserCenter::hasLogin() && userInfo_ &&
           userInfo_->userID() == UserCenter::currentUserID();
}

void UserProfileHeaderView::updateWithUserInfo(std::shared_ptr<UserInfo> user, double) {
    if (!user) return;
    userInfo_ = std::move(user);
    const double w = headerWidth_;
    const std::weak_ptr<UserProfileHeaderView> weakSelf =
        std::static_pointer_cast<UserProfileHeaderView>(shared_from_this());
    // The order of creation is the stacking order: the button lies over the photo to catch its
    // taps, and the info block, added later, lies over both where a man's block overlaps the
    // photo.
    if (!profileImageView_) {
        makeOnce(profileImageView_, *this, {0, 0, w, w});
        profileImageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
        // An aspect fill picture can be larger than its view and would otherwise spill over the
        // rest of the header.
        profileImageView_->setClipsToBounds(true);
        makeOnce(profileButton_, *this, {0, 0, w, w});
        profileButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                                  [weakSelf](sys::Control&) {
                                      if (const auto self = weakSelf.lock())
                                          self->changeProfileImage();
                                  });
    }
    showBackgroundPhoto();
    makeOnce(userInfoView_, *this, {0, 0, w, 0});
    // Set on every update, because the next record may have another gender and makeOnce would
    // leave the block where it was.
    setY(*userInfoView_, userInfo_->gender() == 1 ? w - kManAvatarOverlap : w);
    setupUserInfoView(*userInfoView_);
    // The block's height is known only after its setup, so the header's own height comes last.
    setHeight(*this, bottom(*userInfoView_));
}

// The user's own photo comes first. Without one, the owner sees the default picture and other
// viewers see the avatar in its place.
void UserProfileHeaderView::showBackgroundPhoto() {
    const auto placeholder = sys::Image::named("placeholderImage_600x440");
    if (!userInfo_->profileImage().empty()) {
        sys::setImageWithURL(profileImageView_, userInfo_->profileImage(), placeholder);
    } else if (showsOwnProfile()) {
        // A load begun for an earlier record could still finish and replace the default picture.
        sys::cancelCurrentImageLoad(*profileImageView_);
        profileImageView_->setImage(sys::Image::named("ProfileImageDefault"));
    } else {
        sys::setImageWithURL(profileImageView_, userInfo_->avatarUrl(), placeholder);
    }
}

void UserProfileHeaderView::placeAvatar(sys::View& avatarParent, sys::View& buttonParent,
                                        double radius, sys::Point centre, double border) {
    // Radius, centre, border and parents count only on the first call; later calls change just the
    // picture.
    if (!avatar_) {
        avatar_ = std::make_shared<QYCircleImageView>(radius);
        avatar_->setCenter(centre);
        avatar_->setBorderColor(sys::Color::whiteColor());
        avatar_->setBorderWidth(border);
        avatarParent.addSubview(avatar_);
        const std::weak_ptr<UserProfileHeaderView> weakSelf =
            std::static_pointer_cast<UserProfileHeaderView>(shared_from_this());
        // The button copies the avatar's frame, so the centre must be set before this. The frame
        // is in avatarParent's coordinates, so the button covers the avatar only if buttonParent
        // has the same origin.
        avatarButton_ = std::make_shared<sys::Button>(avatar_->frame());
        avatarButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                                 [weakSelf](sys::Control&) {
                                     if (const auto self = weakSelf.lock()) self->avatarChange();
                                 });
        buttonParent.addSubview(avatarButton_);
    }
    avatar_->setImageWithUrl(userInfo_->avatarUrl(), sys::Image::named("placeHolder_header"));
}

void UserProfileHeaderView::placeGenderMark(sys::View& parent) {
    makeOnce(genderImageView_, parent, {0, 0, 9, 9});
    if (userInfo_->gender() == 0) genderImageView_->setImage(sys::Image::named("Female"));
    if (userInfo_->gender() == 1) genderImageView_->setImage(sys::Image::named("Male"));
    // Measured from the name label, which must already hold its text, size and origin. The mark's
    // left edge ends up 10 to the right of the name.
    genderImageView_->setCenter(
        {right(*nickNameLabel_) + 10 + width(*genderImageView_) / 2, centerY(*nickNameLabel_)});
}

double UserProfileHeaderView::fillTags(sys::View& parent, sys::Rect frame, const StarModel& look) {
    makeOnce(tagsView_, parent, frame);
    // Loops over a copy, because removeFromSuperview changes the list of subviews.
    for (const auto& old : std::vector<sys::ViewPtr>(tagsView_->subviews())) {
        old->removeFromSuperview();
    }
    auto texts = tagTexts(userInfo_->tags());
    if (texts.empty()) {
        tagsView_->setHidden(true);
        return 0;
    }
    tagsView_->setHidden(false);
    // The caller stretches this view to the cloud's height, so an update has to put the given
    // frame back before the new cloud takes its bounds.
    tagsView_->setFrame(frame);
    auto cloud = std::make_shared<StarView>(tagsView_->bounds(), std::move(texts),
                                            std::make_shared<StarModel>(look));
    tagsView_->addSubview(cloud);
    return cloud->getStarViewHeight();
}

// Each part that shows adds its height and gap to y, and a hidden part adds nothing, so the parts
// below close up. A subclass may replace this layout and still use the shared steps it calls.
void UserProfileHeaderView::setupUserInfoView(sys::View& parent) {
    const double w = headerWidth_;
    const UserInfo& user = *userInfo_;
    placeAvatar(parent, parent, 40, {w / 2, 40}, 4);

    if (!personalTailorBtn_) {
        makeOnce(personalTailorBtn_, parent, {w - 70, 26, 50, 50});
        personalTailorBtn_->setBackgroundImage(sys::Image::named("RoundBtnBG.png"));
        personalTailorBtn_->setTitleColor(sys::Color::whiteColor());
        personalTailorBtn_->titleLabel()->setFont(sys::Font::system(14));
        // Zero means no limit on lines, which the two-line title below needs.
        personalTailorBtn_->titleLabel()->setNumberOfLines(0);
        const std::weak_ptr<UserProfileHeaderView> weakSelf =
            std::static_pointer_cast<UserProfileHeaderView>(shared_from_this());
        personalTailorBtn_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                                      [weakSelf](sys::Control&) {
                                          if (const auto self = weakSelf.lock())
                                              self->onPersonalTailorClicked();
                                      });
    }
    // The button shows only between the two genders, and its title depends on who is looking. It
    // is decided again on each update, as both the record and the viewer can change.
    const std::int64_t viewer = UserCenter::currentUserGender();
    if (user.gender() == 0 && viewer == 1) {
        personalTailorBtn_->setTitle("私人\n订制");
        personalTailorBtn_->setHidden(false);
    } else if (user.gender() == 1 && viewer == 0) {
        personalTailorBtn_->setTitle("私信");
        personalTailorBtn_->setHidden(false);
    } else {
        personalTailorBtn_->setHidden(true);
    }

    // The avatar has radius 40 and its centre at y = 40, so it ends here.
    double y = 80;
    makeOnce(nickNameLabel_, parent, {});
    nickNameLabel_->setFont(sys::Font::system(13));
    nickNameLabel_->setText(user.nickName());
    nickNameLabel_->sizeToFit();
    // Centres the name together with the gap of 10 and the mark of 9. A name 101 wide in a header
    // of 320 starts at (320 - 120) / 2 = 100, and the mark ends at 220, leaving 100 on each side.
    // The VIP mark is not counted, so it does not shift the name.
    setOrigin(*nickNameLabel_, {(w - (width(*nickNameLabel_) + 10 + 9)) / 2, y + 5});
    placeGenderMark(parent);
    const auto vip = sys::Image::named("icon_vip");
    makeOnce(vipImageView_, parent, {{}, vip ? vip->size() : sys::Size{}});
    vipImageView_->setImage(vip);
    vipImageView_->setCenter({right(*genderImageView_) + 10 + width(*vipImageView_) / 2,
                              centerY(*genderImageView_) - 2});
    vipImageView_->setHidden(!user.isVIP());
    y += 30;

    StarModel look;
    look.lineSpace = 5;
    look.interItemSpace = 5;
    look.interItemNumber = 1;
    look.height = 12;
    look.fontSize = 10;
    look.opaque = 0.7;
    look.isCenter = true;
    // The cloud takes the middle half of the width: x from 80 to 240 in a header of 320. The frame
    // has no height yet, as that is known only once the cloud is built.
    const double tagsHeight = fillTags(parent, {w / 4, y, w / 2, 0}, look);
    if (tagsHeight > 0) {
        setHeight(*tagsView_, tagsHeight);
        y += tagsHeight + 10;
    }

    makeOnce(firstSepLine_, parent, {10, y, w - 20, 0.5});
    makeOnce(secondSepLine_, parent, {10, y, w - 20, 0.5});
    firstSepLine_->setBackgroundColor(sys::Color::named("darkGray").value());
    secondSepLine_->setBackgroundColor(sys::Color::named("darkGray").value());
    makeOnce(signatureLabel_, parent, {10, 0, w - 20, 0});
    signatureLabel_->setNumberOfLines(0);
    signatureLabel_->setFont(sys::Font::system(13));
    signatureLabel_->setTextColor(user.gender() == 0 ? kPink : sys::Color::black());
    const bool signed_ = !user.signature().empty();
    firstSepLine_->setHidden(!signed_);
    secondSepLine_->setHidden(!signed_);
    signatureLabel_->setHidden(!signed_);
    // The signature stands between its two lines with 8 on each side. From y = 110 with a text 16
    // high, the first line is at 110, the text at 118, the second line at 142, and y goes on from
    // 150.
    if (signed_) {
        setY(*firstSepLine_, y);
        y += 8;
        // The full width is restored before sizeToFit, which may have narrowed the label to an
        // earlier, shorter text.
        signatureLabel_->setFrame({10, y, w - 20, 0});
        signatureLabel_->setText(user.signature());
        signatureLabel_->sizeToFit();
        y += height(*signatureLabel_) + 8;
        setY(*secondSepLine_, y);
        y += 8;
    }
    y = layoutLowerBlock(parent, y, true);
    // y is counted from the top of the block, so its last value is the block's height.
    setHeight(parent, y);
}

// Continues the caller's running y. From y = 150 with a voice row of 35, an info text 40 high and
// a family, y goes to 185, then 233 with the gap of 8, 236 after the rule and 286 after the family
// row. With none of the optional parts only the 3 of the rule are added.
double UserProfileHeaderView::layoutLowerBlock(sys::View& parent, double y, bool weatherAfterCity) {
    const double w = headerWidth_;
    const UserInfo& user = *userInfo_;
    makeOnce(audioView_, parent, {0, y, w, kAudioRowHeight});
    audioView_->setBackgroundColor(sys::Color::clear());
    // A voice needs both a length and a URL; with either missing the row is hidden and takes no
    // room.
    const bool voiced = user.voiceTime() > 0 && !user.voiceUrl().empty();
    audioView_->setHidden(!voiced);
    if (voiced) {
        setupAudioView(*audioView_);
        setY(*audioView_, y);
        // The height is read after setupAudioView, so an override that resizes the row is taken
        // into account.
        y += height(*audioView_);
    }

    makeOnce(extraInfoLabel_, parent, {10, y, w - 20, 0});
    extraInfoLabel_->setBackgroundColor(sys::Color::clear());
    extraInfoLabel_->setFont(sys::Font::system(13));
    extraInfoLabel_->setNumberOfLines(0);
    extraInfoLabel_->setLineSpacing(8);
    const std::string info = infoLines(user, weatherAfterCity);
    extraInfoLabel_->setFrame({10, y, w - 20, 0});
    extraInfoLabel_->setText(info);
    extraInfoLabel_->setHidden(info.empty());
    if (!info.empty()) {
        extraInfoLabel_->sizeToFit();
        y += height(*extraInfoLabel_) + 8;
    }

    makeOnce(bottomLine_, parent, {10, 0, w - 20, 3});
    bottomLine_->setBackgroundColor(sys::Color::black());
    setY(*bottomLine_, y);
    y += 3;

    // This view builds its parts in afterInit, so it goes through View::make and not makeOnce,
    // which only constructs.
    if (!familyView_) {
        familyView_ =
            sys::View::make<UserProfileFamilyView>(sys::Rect{10, 0, w - 20, kFamilyRowHeight});
        parent.addSubview(familyView_);
    }
    familyView_->updateWithUser(userInfo_);
    // The record is handed over even when the family is empty, so the hidden row does not keep the
    // previous user.
    familyView_->setHidden(user.family().empty());
    if (!user.family().empty()) {
        setY(*familyView_, y);
        y += height(*familyView_);
    }
    return y;
}

void UserProfileHeaderView::setupAudioView(sys::View& row) {
    // The row is built anew on each update, from a copy of the list since removal changes it.
    for (const auto& old : std::vector<sys::ViewPtr>(row.subviews())) old->removeFromSuperview();
    auto label = std::make_shared<sys::Label>(sys::Rect{});
    label->setBackgroundColor(sys::Color::clear());
    label->setFont(sys::Font::system(14));
    label->setText("喜欢的男生:");
    label->sizeToFit();
    setX(*label, 10);
    setCenterY(*label, height(row) / 2);
    row.addSubview(label);
    // The player ends 10 from the right edge: 244 to 310 in a header of 320. The mark below is
    // placed from the player's x and so stays 3 to its left.
    auto player = sys::View::make<RecordPlayView>(sys::Rect{headerWidth_ - 76, 2, 66, 31});
    player->setIsAdjustWidth(false);
    player->setFilepath(userInfo_->voiceUrl());
    player->setTime(std::to_string(userInfo_->voiceTime()));
    row.addSubview(player);
    auto mark = std::make_shared<sys::ImageView>(sys::Rect{x(*player) - 12, 10, 9, 15});
    mark->setImage(sys::Image::named("recode.png"));
    row.addSubview(mark);
}

// Takes the pictures from the signed-in user and not from userInfo_, which is left as it is. Does
// nothing when there is no such user, and skips views not yet made.
void UserProfileHeaderView::refresh() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    if (profileImageView_) sys::setImageWithURL(profileImageView_, user->profileImage(), nullptr);
    if (avatar_)
        avatar_->setImageWithUrl(user->avatarUrl(), sys::Image::named("placeHolder_header"));
}

// A negative offset stretches the photo upwards while its lower edge stays at 200: with -50 it
// starts at -50 and is 250 high. From 0 on it keeps its resting frame.
void UserProfileHeaderView::modifyWithOffsetY(double offset) {
    if (!profileImageView_) return;
    profileImageView_->setFrame(
        offset < 0 ? sys::Rect{0, offset, headerWidth_, kPhotoOffsetHeight - offset}
                   : sys::Rect{0, 0, headerWidth_, kPhotoOffsetHeight});
}

void UserProfileHeaderView::changeProfileImage() {
    if (showsOwnProfile()) openPicker(profileImageView_);
}

void UserProfileHeaderView::avatarChange() {
    if (!avatar_) return;
    if (showsOwnProfile()) {
        openPicker(avatar_);
        return;
    }
    const auto shownIn = window();
    // The enlarged picture is added to the window, so a header that is not in one has nowhere to
    // show it.
    if (!shownIn || !avatar_->superview()) return;
    // Converting to null gives window coordinates, so the enlarged picture starts exactly over the
    // avatar.
    const sys::Rect rect = avatar_->superview()->convertRect(avatar_->frame(), nullptr);
    auto enlarged = sys::View::make<QYScaleImageView>(rect);
    enlarged->setImage(avatar_->image());
    shownIn->addSubview(enlarged);
    enlarged->startScaleAnimatingWithRect(rect, true, true);
}

void UserProfileHeaderView::openPicker(std::weak_ptr<sys::View> target) {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    // Remembered until the picker answers, since its callback does not say which picture was being
    // changed. Set only when there is a navigator to show the picker on.
    target_ = std::move(target);
    auto picker = sys::Object::make<sys::ImagePicker>();
    picker->setSourceType(sys::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::static_pointer_cast<UserProfileHeaderView>(shared_from_this()));
    navigator->presentViewController(picker, true);
}

void UserProfileHeaderView::didCancel(sys::ImagePicker& picker) {
    picker.dismissViewControllerAnimated(true);
}

void UserProfileHeaderView::didFinishPicking(sys::ImagePicker& picker,
                                             const sys::ImagePickerMediaInfo& info) {
    // The edited picture wins; the original stands in when there is none.
    const sys::ImagePtr picked = info.editedImage ? info.editedImage : info.originalImage;
    // The second test matters when both pointers are null, which would compare equal. A target
    // that is not the avatar counts as the photo.
    const bool avatar = target_.lock() == avatar_ && avatar_;
    if (picked) {
        // Taken when the request is sent, so the reply is matched to the session that sent it. The
        // callbacks hold this and the picture but not the header, which may be gone by the time
        // the reply comes.
        const ReplyScope scope(this);
        sys::Dictionary params{{"token", UserCenter::currentUserAccessToken()}};
        // The name of the form part is what tells the two kinds of upload apart; the path is the
        // same for both.
        const std::string part = avatar ? "avatar" : "photo";
        HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
            kUploadPath, sys::Value(std::make_shared<sys::Dictionary>(std::move(params))),
            [picked, part](sys::MultipartFormData& form) {
                form.appendPart(part, part, "image/jpeg", picked->jpegData(kJpegQuality));
            },
            [scope, picked, avatar](const std::shared_ptr<RequestOperation>&,
                                    const sys::Value& reply) {
                uploaded(reply, scope, picked, avatar);
            },
            [](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
                GlobalConfig::showAlertViewWithMessage(error.domain, 0);
            });
    }
    // Closes at once without waiting for the upload, and also when no picture came back.
    picker.dismissViewControllerAnimated(true);
}

void UserProfileHeaderView::uploaded(const sys::Value& reply,
                                     const ReplyScope<UserProfileHeaderView>& scope,
                                     const sys::ImagePtr& picked, bool avatar) {
    const auto user = UserCenter::sharedInstance().saveUserOfReply(
        TNDataWrapper::dataWrapperWithObject(reply), scope.session());
    // Without a saved user nothing is cached, announced or redrawn.
    if (!user) return;
    const std::string& url = avatar ? user->avatarUrl() : user->profileImage();
    // Stored under its new URL before refresh asks for that URL, so the picture just sent can come
    // from the cache instead of being downloaded again.
    if (!url.empty()) sys::ImageCache::shared().storeImage(picked, url, true);
    auto& center = sys::NotificationCenter::defaultCenter();
    center.post(avatar ? kUserAvatarModificationNotification
                       : kUserProfileImageModificationNotification);
    // The header redraws before the general notice goes out, so observers of that one find it up
    // to date. Both notices are posted even when the header is gone.
    if (const auto self = scope.owner()) self->refresh();
    center.post(kUserInfoUpdateNotification);
}

void UserProfileHeaderView::onPersonalTailorClicked() {
    if (!userInfo_) return;
    // The closure holds its own pointer to the record, so the chat opens with the person shown at
    // the tap, even if the header has since been given another user or is gone.
    const std::shared_ptr<UserInfo> user = userInfo_;
    ChatPermission::requestChatpermissionWithUser(*user, "1",
                                                  [user] { ChatPermission::chatWithUser(*user); });
}
