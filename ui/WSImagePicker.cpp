/*
 * Checks whether the wanted source can be used, then presents the picker with itself as delegate
 * and turns every outcome into one model for the caller's block. A refusal is answered during the
 * check, before anything is presented; a picture or a cancel is answered later from the delegate
 * calls.
 */
#include "ui/WSImagePicker.h"

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/PhotoLibrary.h"
#include "ui/GlobalConfig.h"

std::shared_ptr<WSImagePicker> WSImagePicker::showImagePickerWithType(
    sys::ImagePickerSourceType type, const std::shared_ptr<sys::ViewController>& superController,
    Completion imagePickerCompletionBlock) {
    auto picker = sys::ViewController::make<WSImagePicker>();
    // The block must be set before the check, since a refusal is answered from inside it.
    picker->setCompletion(std::move(imagePickerCompletionBlock));
    // The source is checked first, so a refusal reaches the block even without a screen. A usable
    // source without a screen returns null and leaves the block uncalled.
    if (!picker->showImagePickerControllerWithType(type) || !superController) return nullptr;
    superController->presentViewController(picker, true);
    return picker;
}

bool WSImagePicker::showImagePickerControllerWithType(sys::ImagePickerSourceType type) {
    if (type == sys::ImagePickerSourceType::Camera) {
        if (!sys::ImagePicker::isSourceTypeAvailable(sys::ImagePickerSourceType::Camera)) {
            failWith(WSimagePickerModel::kNoCamera, kNoCameraMessage);
            return false;
        }
    } else if (sys::PhotoLibrary::shared().authorizationStatus() ==
               sys::PhotoAuthorizationStatus::Denied) {
        failWith(WSimagePickerModel::kAccessDenied, kAccessDeniedMessage);
        showAccessDeniedAlert();
        return false;
    }
    setSourceType(type);
    setDelegate(sys::sharedFrom(this));
    return true;
}

void WSImagePicker::failWith(std::int64_t state, const char* message) {
    WSimagePickerModel model;
    model.completion = state;
    model.errorMeg = message;
    callCompletionBlockWithModel(model);
}

void WSImagePicker::showAccessDeniedAlert() {
    // The whole part of the version decides: "7.1" counts as 7 and gets the plain alert without a
    // way to the settings.
    if (sys::TextNumbers::integerValue(GlobalConfig::systemVersion()) < 8) {
        GlobalConfig::alert(kOpenSettingsMessage);
        return;
    }
    // Posted and not shown directly, so the alert appears after the block has been answered and
    // the caller has returned.
    postInSession([] {
        auto alert = std::make_shared<sys::AlertView>(
            "", kOpenSettingsMessage, sys::AlertButton{"取消", {}},
            std::vector<sys::AlertButton>{{"前往", [] {
                                               sys::Application::shared().openURL(
                                                   sys::kApplicationOpenSettingsURLString);
                                           }}});
        alert->show();
    });
}

void WSImagePicker::callCompletionBlockWithModel(const WSimagePickerModel& model) {
    if (completion_) completion_(model);
}

void WSImagePicker::didFinishPicking(sys::ImagePicker& picker,
                                     const sys::ImagePickerMediaInfo& info) {
    WSimagePickerModel model;
    model.completion = WSimagePickerModel::kPicked;
    // An edited picture takes precedence; the original stays reachable through editingInfo.
    model.image = info.editedImage ? info.editedImage : info.originalImage;
    model.editingInfo = info;
    callCompletionBlockWithModel(model);
    picker.dismissViewControllerAnimated(true);
}

void WSImagePicker::didCancel(sys::ImagePicker& picker) {
    WSimagePickerModel model;
    model.completion = WSimagePickerModel::kCancelled;
    model.errorMeg = kCancelledMessage;
    callCompletionBlockWithModel(model);
    picker.dismissViewControllerAnimated(true);
}
