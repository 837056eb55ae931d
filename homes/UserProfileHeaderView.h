#pragma once

#include <memory>

#include "account/ReplyScope.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/View.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class QYCircleImageView;
class StarModel;
class UserInfo;
class UserProfileFamilyView;

// Posted after an upload of the signed-in user's avatar or photo (nothing observes them).
inline constexpr const char* kUserAvatarModificationNotification =
    "UserAvatarModificationNotification";
inline constexpr const char* kUserProfileImageModificationNotification =
    "UserProfileImageModificationNotification";

// The header of a profile page: the user's photo as wide as the header, the avatar, name with
// gender and VIP marks, tags, signature, voice introduction, info lines and the family row, and
// for a viewer of the other role a chat button. On one's own profile a tap on the photo or the
// avatar picks a new picture, uploaded at once. Created empty; every update with a record lays
// it out again on the views made by the first, and sets the header's height.
class UserProfileHeaderView : public sys::View, public sys::ImagePickerDelegate {
public:
    static constexpr const char* kUploadPath = "api/user/edit";
    static constexpr double kJpegQuality = 0.8;

    static std::shared_ptr<UserProfileHeaderView> initWithUserInfo(std::shared_ptr<UserInfo> user,
                                                                   double width);
    explicit UserProfileHeaderView(sys::Rect frame);

    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    // A null record changes nothing. The layout keeps the width the header was made with.
    void updateWithUserInfo(std::shared_ptr<UserInfo> user, double width);
    // Shows the signed-in user's photo and avatar (after an upload).
    void refresh();
    void modifyWithOffsetY(double offset);

    void changeProfileImage();
    void avatarChange();
    void onPersonalTailorClicked();
    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

    const std::shared_ptr<sys::ImageView>& profileImageView() const { return profileImageView_; }
    const std::shared_ptr<sys::View>& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<QYCircleImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<sys::Button>& personalTailorBtn() const { return personalTailorBtn_; }
    const std::shared_ptr<sys::Label>& nickNameLabel() const { return nickNameLabel_; }
    const std::shared_ptr<sys::ImageView>& genderImageView() const { return genderImageView_; }
    const std::shared_ptr<sys::ImageView>& vipImageView() const { return vipImageView_; }
    const std::shared_ptr<sys::View>& tagsView() const { return tagsView_; }
    const std::shared_ptr<sys::Label>& signatureLabel() const { return signatureLabel_; }
    const std::shared_ptr<sys::View>& audioView() const { return audioView_; }
    const std::shared_ptr<sys::Label>& extraInfoLabel() const { return extraInfoLabel_; }
    const std::shared_ptr<UserProfileFamilyView>& familyView() const { return familyView_; }

protected:
    // Lays the info block out from the top and sets its height.
    virtual void setupUserInfoView(sys::View& parent);
    // Fills the voice row.
    virtual void setupAudioView(sys::View& row);
    // The voice row, info lines, bottom rule and family row from `y` on; answers the new y.
    double layoutLowerBlock(sys::View& parent, double y, bool weatherAfterCity);
    // The avatar (made once) with its tap, centred at `centre` in `avatarParent`.
    void placeAvatar(sys::View& avatarParent, sys::View& buttonParent, double radius,
                     sys::Point centre, double border);
    // The tag cloud in tagsView, replacing the last one; answers the cloud's height.
    double fillTags(sys::View& parent, sys::Rect frame, const StarModel& look);
    // The gender mark beside the name.
    void placeGenderMark(sys::View& parent);
    bool showsOwnProfile() const;
    double headerWidth() const { return headerWidth_; }

    std::shared_ptr<QYCircleImageView> avatar_;
    std::shared_ptr<sys::Button> avatarButton_;
    std::shared_ptr<sys::Label> nickNameLabel_;
    std::shared_ptr<sys::ImageView> genderImageView_;
    std::shared_ptr<sys::View> tagsView_;
    std::shared_ptr<sys::Label> signatureLabel_;

private:
    void showBackgroundPhoto();
    void openPicker(std::weak_ptr<sys::View> target);
    // The saved user and the picture are the sender's while his session stands, also when the
    // header is gone; the header redraws only while it is there.
    static void uploaded(const sys::Value& reply, const ReplyScope<UserProfileHeaderView>& scope,
                         const sys::ImagePtr& picked, bool avatar);

    double headerWidth_ = 0;
    std::shared_ptr<UserInfo> userInfo_;
    // The image view the current pick replaces: the photo or the avatar.
    std::weak_ptr<sys::View> target_;
    std::shared_ptr<sys::ImageView> profileImageView_;
    std::shared_ptr<sys::Button> profileButton_;
    std::shared_ptr<sys::View> userInfoView_;
    std::shared_ptr<sys::Button> personalTailorBtn_;
    std::shared_ptr<sys::ImageView> vipImageView_;
    std::shared_ptr<sys::View> firstSepLine_;
    std::shared_ptr<sys::View> secondSepLine_;
    std::shared_ptr<sys::View> audioView_;
    std::shared_ptr<sys::Label> extraInfoLabel_;
    std::shared_ptr<sys::View> bottomLine_;
    std::shared_ptr<UserProfileFamilyView> familyView_;
};
