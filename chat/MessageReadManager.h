#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/kits/PhotoBrowser.h"
#include "platform/uikit/Image.h"

namespace sys {
class NavigationController;
class Window;
}  // namespace sys
class MessageModel;

// Which voice message plays, one for the whole app. On the first play of a clip it marks the
// message played in its extension and stores that on this phone. It also shows several
// pictures at once in the photo browser, presented over the key window.
class MessageReadManager : public sys::PhotoBrowserDelegate,
                           public std::enable_shared_from_this<MessageReadManager> {
public:
    // What the browser can show: a picture, a picture at a URL; anything else (a text
    // included) shows as an empty page.
    using BrowserItem = std::variant<std::monostate, sys::ImagePtr, sys::URL, std::string>;

    // Told the clip that played before (if any) and the one playing now (none after a stop).
    using UpdateViewCompletion = std::function<void(const std::shared_ptr<MessageModel>& previous,
                                                    const std::shared_ptr<MessageModel>& current)>;

    static const std::shared_ptr<MessageReadManager>& defaultManager();

    // A tap on a voice row: true when the clip is to start playing (the one before is marked
    // stopped), false when it was playing and is now stopped (the audio device stops too) or
    // when the model is no voice message (then nothing changes and `completion` is not called).
    bool prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                  const UpdateViewCompletion& completion);
    // The end of playback: the model that was playing, or none; it is then marked stopped.
    std::shared_ptr<MessageModel> stopMessageAudioModel();

    const std::shared_ptr<MessageModel>& audioMessageModel() const { return audioMessageModel_; }

    // The pictures become the browser's pages (none keeps the pages it had), then the browser
    // is presented, animated, from the root screen of the key window.
    void showBrowserWithImages(const std::vector<BrowserItem>& images);
    // The application's key window, taken on the first call and kept.
    const std::shared_ptr<sys::Window>& keyWindow();
    std::vector<std::shared_ptr<sys::Photo>>& photos() { return photos_; }
    // Made on the first call, with this manager as its source.
    const std::shared_ptr<sys::PhotoBrowser>& photoBrowser();
    // The browser's navigation stack, made on the first call; every call has the browser read
    // its pages again.
    const std::shared_ptr<sys::NavigationController>& photoNavigationController();

    std::size_t numberOfPhotosInPhotoBrowser(sys::PhotoBrowser& browser) override;
    std::shared_ptr<sys::Photo> photoAtIndex(sys::PhotoBrowser& browser,
                                             std::size_t index) override;

    void resetForTesting();

private:
    std::shared_ptr<MessageModel> audioMessageModel_;
    std::shared_ptr<sys::Window> keyWindow_;
    std::vector<std::shared_ptr<sys::Photo>> photos_;
    std::shared_ptr<sys::PhotoBrowser> photoBrowser_;
    std::shared_ptr<sys::NavigationController> photoNavigationController_;
};
