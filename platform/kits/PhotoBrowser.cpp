/*
 * Pages through pictures pulled from a weakly held delegate. The page count is set only by
 * reloadData(), so an index set before it is clamped to 0 and the page is empty. Swipes, arrows
 * and setCurrentPhotoIndex() all end in showCurrentPhoto(), which refreshes picture, title and
 * arrows together. Apart from that, showControls() reveals the bars and starts a main-loop timer,
 * kept in hideTask_, that hides them again. The switches for arrows and the action button are read
 * once in viewDidLoad(), so they must be set before the view loads.
 */
#include "platform/kits/PhotoBrowser.h"

#include <algorithm>

#include "platform/foundation/UnboundStep.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace sys {

std::shared_ptr<Photo> Photo::photoWithImage(ImagePtr image) {
    auto photo = std::make_shared<Photo>();
    photo->image_ = std::move(image);
    return photo;
}

std::shared_ptr<Photo> Photo::photoWithURL(std::string url) {
    auto photo = std::make_shared<Photo>();
    photo->url_ = std::move(url);
    return photo;
}

std::shared_ptr<Photo> Photo::emptyPhoto() {
    return std::make_shared<Photo>();
}

PhotoBrowser::PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate)
    : delegate_(std::move(delegate)) {}

PhotoBrowser::~PhotoBrowser() {
    // An id of 0 means that no hide is pending, here and wherever hideTask_ is tested.
    if (hideTask_) RunLoop::main().cancel(hideTask_);
}

void PhotoBrowser::viewDidLoad() {
    const ViewPtr root = view();
    const Rect bounds = root->bounds();
    root->setBackgroundColor(Color::black());
    constexpr unsigned kFlexible = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

    photoView_ = std::make_shared<ImageView>(bounds);
    photoView_->setAutoresizingMask(kFlexible);
    photoView_->setClipsToBounds(true);
    photoView_->setUserInteractionEnabled(true);
    const std::weak_ptr<ViewController> weak = weak_from_this();
    // The handlers below are held by views and bar items the browser keeps alive, so they capture
    // a weak pointer; a strong one would form a cycle and the browser would never be freed.
    // Locking yields null once it is gone, which each handler checks.
    const auto self = [weak] { return std::static_pointer_cast<PhotoBrowser>(weak.lock()); };
    photoView_->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
            if (const auto browser = self()) browser->showControls();
        }));
    // One recognizer per direction, each handler knowing its own. Only the Ended state turns the
    // page, so the other states of the same swipe do nothing.
    for (const SwipeDirection direction : {SwipeDirectionLeft, SwipeDirectionRight}) {
        auto swipe =
            std::make_shared<SwipeGestureRecognizer>([self, direction](GestureRecognizer& r) {
                const auto browser = self();
                if (!browser || r.state() != GestureRecognizerState::Ended) return;
                if (direction == SwipeDirectionLeft) {
                    browser->showNextPhoto();
                } else {
                    browser->showPreviousPhoto();
                }
            });
        swipe->setDirection(direction);
        photoView_->addGestureRecognizer(std::move(swipe));
    }
    root->addSubview(photoView_);

    // A strip along the bottom edge: in a view 568 high it starts at 568 - 44 = 524. The flexible
    // top margin keeps it at the bottom when the view changes height.
    controls_ = std::make_shared<View>(
        Rect{0, bounds.height() - kControlsHeight, bounds.width(), kControlsHeight});
    controls_->setBackgroundColor(Color::white(0, 0.5));
    controls_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    // Without arrows both buttons stay null, which is why showCurrentPhoto() tests them before
    // use.
    if (displayNavArrows_) {
        previousButton_ = std::make_shared<Button>(Rect{0, 0, kControlsHeight, kControlsHeight});
        previousButton_->setTitle(std::string("‹"));
        previousButton_->addAction(ControlEvent::TouchUpInside, [self](Control&) {
            if (const auto browser = self()) browser->showPreviousPhoto();
        });
        controls_->addSubview(previousButton_);
        nextButton_ = std::make_shared<Button>(
            Rect{bounds.width() - kControlsHeight, 0, kControlsHeight, kControlsHeight});
        // Keeps the button at the right edge when the strip widens; the left button needs no mask
        // for that.
        nextButton_->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
        nextButton_->setTitle(std::string("›"));
        nextButton_->addAction(ControlEvent::TouchUpInside, [self](Control&) {
            if (const auto browser = self()) browser->showNextPhoto();
        });
        controls_->addSubview(nextButton_);
    }
    root->addSubview(controls_);

    const auto item = navigationItem();
    item->setLeftBarButtonItem(
        std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Done, [self](BarButtonItem&) {
            if (const auto browser = self()) browser->dismissViewControllerAnimated(true);
        }));
    if (displayActionButton_) {
        item->setRightBarButtonItem(std::make_shared<BarButtonItem>(
            "保存", BarButtonItemStyle::Plain, [self](BarButtonItem&) {
                if (const auto browser = self()) browser->saveCurrentPhoto();
            }));
    }
    // Last, because it draws into photoView_ and the buttons built above. A reloadData() made
    // before loading has only stored its numbers, and this call puts them on screen.
    showCurrentPhoto();
}

void PhotoBrowser::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    showControls();
}

void PhotoBrowser::reloadData() {
    const auto source = delegate_.lock();
    count_ = source ? source->numberOfPhotosInPhotoBrowser(*this) : 0;
    // Keeps the page if it still exists, else moves to the last one: index 5 with 3 photos becomes
    // 2. Zero is handled apart because count_ - 1 would wrap around in an unsigned type.
    currentIndex_ = count_ == 0 ? 0 : std::min(currentIndex_, count_ - 1);
    if (isViewLoaded()) showCurrentPhoto();
}

void PhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
    // Clamps against the count of the latest reloadData(), so that must come first: with 5 photos,
    // index 9 becomes 4.
    currentIndex_ = count_ == 0 ? 0 : std::min(index, count_ - 1);
    if (isViewLoaded()) showCurrentPhoto();
}

void PhotoBrowser::showNextPhoto() {
    // Stops at the last page rather than wrapping to the first. Adding to the index instead of
    // subtracting from the count keeps the test right for zero photos, where 1 < 0 is false.
    if (currentIndex_ + 1 < count_) setCurrentPhotoIndex(currentIndex_ + 1);
}

void PhotoBrowser::showPreviousPhoto() {
    if (currentIndex_ > 0) setCurrentPhotoIndex(currentIndex_ - 1);
}

bool PhotoBrowser::controlsHidden() const {
    // Before the view loads there are no controls, which counts as hidden.
    return !controls_ || controls_->isHidden();
}

void PhotoBrowser::showCurrentPhoto() {
    const auto source = delegate_.lock();
    // A vanished delegate, a count of zero and a delegate that answers none all lead to the same
    // blank page.
    shown_ = source && count_ > 0 ? source->photoAtIndex(*this, currentIndex_) : nullptr;
    photoView_->setContentMode(zoomPhotosToFill_ ? ContentMode::ScaleAspectFill
                                                 : ContentMode::ScaleAspectFit);
    // Stops the load of the page being left, so that its picture cannot arrive late and cover the
    // new one.
    cancelCurrentImageLoad(*photoView_);
    // A URL takes precedence over an image; an empty photo has neither and clears the view.
    if (shown_ && !shown_->url().empty()) {
        setImageWithURL(photoView_, shown_->url());
    } else {
        photoView_->setImage(shown_ ? shown_->image() : nullptr);
    }
    // People count from one, so index 1 of 5 reads "2 / 5". With a single page or none the title
    // stays empty.
    navigationItem()->setTitle(count_ > 1 ? std::to_string(currentIndex_ + 1) + " / " +
                                                std::to_string(count_)
                                          : std::string());
    if (previousButton_) previousButton_->setEnabled(currentIndex_ > 0);
    if (nextButton_) nextButton_->setEnabled(currentIndex_ + 1 < count_);
}

void PhotoBrowser::showControls() {
    if (!controls_) return;
    controls_->setHidden(false);
    if (const auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    scheduleControlsHiding();
}

void PhotoBrowser::scheduleControlsHiding() {
    // Restarts the countdown so that one hide at most is pending: a tap 3 seconds into the wait
    // gives 4 new seconds, not the remaining one.
    if (hideTask_) RunLoop::main().cancel(hideTask_);
    hideTask_ = 0;
    // Checked after the cancel, so a countdown already running is stopped too and the controls
    // stay.
    if (alwaysShowControls_) return;
    const std::weak_ptr<ViewController> weak = weak_from_this();
    hideTask_ = RunLoop::main().postAfter(
        kIdleSeconds, unbound([weak] {
            const auto browser = std::static_pointer_cast<PhotoBrowser>(weak.lock());
            if (!browser) return;
            // The task has fired, so its id is forgotten before anyone could try to cancel it.
            browser->hideTask_ = 0;
            browser->controls_->setHidden(true);
            if (const auto navigation = browser->navigationController())
                navigation->setNavigationBarHidden(true, true);
        }));
}

void PhotoBrowser::saveCurrentPhoto() {
    // Takes the picture from the view and not from the photo, because a photo made from a URL
    // carries no image of its own.
    const ImagePtr picture = photoView_ ? photoView_->image() : nullptr;
    if (!picture) return;
    PhotoLibrary::shared().saveImage(picture, unbound([](const std::optional<Error>&) {}));
}

}  // namespace sys
