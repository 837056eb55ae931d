#pragma once

#include <cstdint>
#include <memory>

#include "account/LineFeedEndsEditing.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class GestureRecognizer;
struct Notification;
}  // namespace sys

// The first onboarding step: an avatar, a nickname and a gender (fixed for good once
// registered), sent in one upload to "api/user/edit"; the reply becomes the signed-in user and
// the style choice of the role follows. Going back signs the user out.
class ModifyUserInfoVC : public TNBaseViewController,
                         public sys::ImagePickerDelegate,
                         public LineFeedEndsEditing {
public:
    static constexpr const char* kEditPath = "api/user/edit";
    static constexpr const char* kGenderWarning = "*注册后，性别不可更改";
    static constexpr const char* kNoAvatar = "请先上传头像哦";
    static constexpr const char* kNoNickname = "请输入您的昵称";
    static constexpr const char* kNoGender = "请选择性别";
    static constexpr const char* kSaving = "正在修改个人信息";

    const sys::ImagePtr& image() const { return image_; }
    void setImage(sys::ImagePtr image) { image_ = std::move(image); }
    // -1 none, 1 man, 0 goddess.
    std::int64_t genderType() const { return genderType_; }
    void setGenderType(std::int64_t type) { genderType_ = type; }
    const std::shared_ptr<sys::Button>& genderButton() const { return genderButton_; }
    const std::shared_ptr<sys::View>& topView() const { return topView_; }
    const std::shared_ptr<sys::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<sys::ImageView>& avatarView() const { return imageView_; }
    const std::shared_ptr<sys::Label>& avatarLabel() const { return avatarLabel_; }
    const std::shared_ptr<sys::TextField>& nicknameField() const { return textField_; }
    const std::shared_ptr<sys::Button>& confirmButton() const { return confirmButton_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initializeView() override;
    void initializeData() override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    using TNBaseViewController::onRightSwipe;
    // Signs the user out, then goes back.
    void onRightSwipe() override;

    void onAvatarButtonClicked(sys::GestureRecognizer& recognizer);
    void genderButtonClick();
    // Nothing: the gender is chosen through the gender row's button.
    void onGirlButtonClick() {}
    void onBoyButtonClick() {}
    void onConfirmButtonClicked();
    void keyboardWillChangeFrame(const sys::Notification& notification);

    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

private:
    void setupNickView(sys::View& row);
    void setupGenderView(sys::View& row);
    void chooseGender(std::int64_t gender, const char* title);
    // The layout position of the avatar block with the keyboard `keyboardHeight` high.
    double topViewY(double keyboardHeight);
    void showAvatar(sys::ImagePtr image);
    void saved();

    sys::ImagePtr image_;
    std::int64_t genderType_ = -1;
    std::shared_ptr<sys::Button> genderButton_;
    std::shared_ptr<sys::View> topView_;
    std::shared_ptr<sys::View> bottomView_;
    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::Label> avatarLabel_;
    std::shared_ptr<sys::TextField> textField_;
    std::shared_ptr<sys::Button> confirmButton_;
};
