#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"

namespace sys {

class Button;
class ImageView;
class Label;
class PhotoBrowser;

// One picture of the photo browser: a picture at hand, one loaded from a URL when shown, or
// nothing at all (an empty page).
class Photo {
public:
    static std::shared_ptr<Photo> photoWithImage(ImagePtr image);
    static std::shared_ptr<Photo> photoWithURL(std::string url);
    static std::shared_ptr<Photo> emptyPhoto();

    const ImagePtr& image() const { return image_; }
    const std::string& url() const { return url_; }

private:
    ImagePtr image_;
    std::string url_;
};

// Where the browser's pictures come from.
class PhotoBrowserDelegate {
public:
    virtual ~PhotoBrowserDelegate() = default;
    virtual std::size_t numberOfPhotosInPhotoBrowser(PhotoBrowser& browser) = 0;
    // None for an index past the end.
    virtual std::shared_ptr<Photo> photoAtIndex(PhotoBrowser& browser, std::size_t index) = 0;
};

// A full-screen browser of pictures, one page at a time, on black, in a navigation stack: the
// title counts the pages ("2 / 5"), a swipe or the arrows turn them, the action button saves
// the page's picture to the photo album, "完成" closes the presented stack. The controls hide
// after a few quiet seconds unless told to stay; a tap on the picture brings them back.
class PhotoBrowser : public ViewController {
public:
    static constexpr double kIdleSeconds = 4;
    static constexpr double kControlsHeight = 44;

    explicit PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate);
    ~PhotoBrowser() override;

    bool displayActionButton() const { return displayActionButton_; }
    void setDisplayActionButton(bool on) { displayActionButton_ = on; }
    bool displayNavArrows() const { return displayNavArrows_; }
    void setDisplayNavArrows(bool on) { displayNavArrows_ = on; }
    bool alwaysShowControls() const { return alwaysShowControls_; }
    void setAlwaysShowControls(bool on) { alwaysShowControls_ = on; }
    // Fill the screen with the picture (cropping it) rather than fit it whole.
    bool zoomPhotosToFill() const { return zoomPhotosToFill_; }
    void setZoomPhotosToFill(bool on) { zoomPhotosToFill_ = on; }

    std::size_t currentIndex() const { return currentIndex_; }
    void setCurrentPhotoIndex(std::size_t index);
    std::size_t photoCount() const { return count_; }
    // Asks the delegate again for the count and shows the current page (kept within the
    // count).
    void reloadData();
    void showNextPhoto();
    void showPreviousPhoto();

    const std::shared_ptr<ImageView>& photoView() const { return photoView_; }
    const ViewPtr& controls() const { return controls_; }
    bool controlsHidden() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showCurrentPhoto();
    void showControls();
    void scheduleControlsHiding();
    void saveCurrentPhoto();

    std::weak_ptr<PhotoBrowserDelegate> delegate_;
    bool displayActionButton_ = false;
    bool displayNavArrows_ = false;
    bool alwaysShowControls_ = false;
    bool zoomPhotosToFill_ = false;
    std::size_t currentIndex_ = 0;
    std::size_t count_ = 0;
    std::shared_ptr<Photo> shown_;
    std::shared_ptr<ImageView> photoView_;
    ViewPtr controls_;
    std::shared_ptr<Button> previousButton_;
    std::shared_ptr<Button> nextButton_;
    RunLoop::TaskId hideTask_ = 0;
};

}  // namespace sys
