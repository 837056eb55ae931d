/*
 * Keeps the one voice row that is playing and feeds a photo browser from a list of pages. A tap
 * goes through prepareMessageAudioModel, which switches the isPlaying flags, marks the clip played
 * and reports the old and new rows; stopMessageAudioModel clears that state at the end of
 * playback. For pictures, showBrowserWithImages fills photos_ first and then presents the
 * navigation controller, whose browser reads the pages back through the delegate methods. Window,
 * browser and navigation controller are made or fetched on first use and then shared by later
 * calls.
 */
#include "chat/MessageReadManager.h"

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "platform/foundation/TestReset.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"

namespace {

constexpr auto kVoiceType = static_cast<std::int64_t>(sys::IMBodyType::Voice);

// Marks the clip played, in the row and (once) in a received message's stored extension. One's
// own clip is marked in its row alone: its extension is what it was sent with, and a message
// still on its way (or left unsent when the app closed) goes again as it was sent first.
void markPlayed(MessageModel& model) {
    if (model.isPlayed) return;
    model.isPlayed = true;
    if (!model.message || model.isSender) return;
    const sys::Value ext = model.message->ext();
    const auto dictionary = ext.asDictionary();
    // A received message without an extension dictionary is marked in its row only.
    if (!dictionary) return;
    if ((*dictionary)[MessageExt::kIsPlayed].asBool()) return;
    // The mark is set on a copy, so the other entries are kept. The message gets the copy before
    // the store is updated, because the update is handed the message itself.
    sys::Dictionary copy = *dictionary;
    copy.set(MessageExt::kIsPlayed, true);
    model.message->setExt(sys::Value(std::move(copy)));
    sys::IMClient::shared().updateMessageExtToDB(*model.message);
}

}  // namespace

const std::shared_ptr<MessageReadManager>& MessageReadManager::defaultManager() {
    // The manager has to be owned by a shared_ptr, as photoBrowser() hands out weak_from_this().
    static const auto manager = std::make_shared<MessageReadManager>();
    // A static initializer runs once, so the reset is registered a single time however often the
    // manager is asked for.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { manager->resetForTesting(); }), true);
    return manager;
}

bool MessageReadManager::prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                                  const UpdateViewCompletion& completion) {
    if (!model || model->type != kVoiceType) return false;
    const auto previous = audioMessageModel_;
    // Tapping clip A, then B, then B again reports (none, A), (A, B) and (B, none), and returns
    // true, true, false. Starting the sound is left to the caller; only the stop reaches the audio
    // device from here.
    audioMessageModel_ = model;
    bool start = false;
    if (!model->isPlaying) {
        model->isPlaying = true;
        // The stored row can be the tapped one, not playing at the moment; the comparison keeps
        // its flag, set just above, from being cleared again.
        if (previous && previous != model) previous->isPlaying = false;
        markPlayed(*model);
        start = true;
    } else {
        model->isPlaying = false;
        audioMessageModel_.reset();
        sys::AudioDeviceService::shared().stopPlaying();
    }
    if (completion) completion(previous, start ? model : nullptr);
    return start;
}

std::shared_ptr<MessageModel> MessageReadManager::stopMessageAudioModel() {
    if (!audioMessageModel_ || audioMessageModel_->type != kVoiceType) return nullptr;
    // The pointer is copied before the member is reset, so the row can still be returned. A stored
    // row that was not playing gives null but is dropped all the same.
    auto playing = audioMessageModel_->isPlaying ? audioMessageModel_ : nullptr;
    audioMessageModel_->isPlaying = false;
    audioMessageModel_.reset();
    return playing;
}

void MessageReadManager::resetForTesting() {
    audioMessageModel_.reset();
    keyWindow_.reset();
    photos_.clear();
    photoNavigationController_.reset();
    photoBrowser_.reset();
}

const std::shared_ptr<sys::Window>& MessageReadManager::keyWindow() {
    // A null window is not kept for good: the next call asks the application again.
    if (!keyWindow_) keyWindow_ = sys::Application::shared().keyWindow();
    return keyWindow_;
}

const std::shared_ptr<sys::PhotoBrowser>& MessageReadManager::photoBrowser() {
    if (!photoBrowser_) {
        photoBrowser_ = sys::ViewController::make<sys::PhotoBrowser>(
            std::weak_ptr<sys::PhotoBrowserDelegate>(weak_from_this()));
        photoBrowser_->setDisplayActionButton(true);
        photoBrowser_->setDisplayNavArrows(true);
        photoBrowser_->setAlwaysShowControls(false);
        photoBrowser_->setEdgesForExtendedLayout(sys::RectEdgeAll);
        photoBrowser_->setZoomPhotosToFill(true);
        photoBrowser_->setCurrentPhotoIndex(0);
    }
    return photoBrowser_;
}

const std::shared_ptr<sys::NavigationController>& MessageReadManager::photoNavigationController() {
    if (!photoNavigationController_) {
        photoNavigationController_ =
            sys::ViewController::make<sys::NavigationController>(photoBrowser());
        photoNavigationController_->setModalTransitionStyle(
            sys::ModalTransitionStyle::CrossDissolve);
    }
    // The browser outlives each showing, so without this reload it could still show the pages of
    // the previous one.
    photoBrowser()->reloadData();
    return photoNavigationController_;
}

std::size_t MessageReadManager::numberOfPhotosInPhotoBrowser(sys::PhotoBrowser&) {
    return photos_.size();
}

std::shared_ptr<sys::Photo> MessageReadManager::photoAtIndex(sys::PhotoBrowser&,
                                                             std::size_t index) {
    // An index past the end gives null instead of reading outside the list.
    return index < photos_.size() ? photos_[index] : nullptr;
}

void MessageReadManager::showBrowserWithImages(const std::vector<BrowserItem>& images) {
    if (!images.empty()) {
        std::vector<std::shared_ptr<sys::Photo>> pages;
        for (const BrowserItem& item : images) {
            if (const auto* picture = std::get_if<sys::ImagePtr>(&item)) {
                pages.push_back(sys::Photo::photoWithImage(*picture));
            } else if (const auto* url = std::get_if<sys::URL>(&item)) {
                pages.push_back(sys::Photo::photoWithURL(url->text()));
            } else {
                // An item that cannot be shown still takes a page, so page numbers match the
                // positions in images: a picture, a text and a URL give pages 0, 1 and 2, with
                // page 1 empty.
                pages.push_back(sys::Photo::emptyPhoto());
            }
        }
        photos_ = std::move(pages);
    }
    const auto window = keyWindow();
    const auto root = window ? window->rootViewController() : nullptr;
    // Without a window or root screen nothing is presented, but the new pages stay in photos_ for
    // the next call.
    if (root) root->presentViewController(photoNavigationController(), true);
}
