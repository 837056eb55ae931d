#include "platform/uikit/ImagePicker.h"

#include <algorithm>
#include <set>

#include "platform/foundation/TestReset.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"

namespace sys {

namespace {

// Holds the exceptions, so a source is available until it is marked otherwise. The second static
// exists only for its initialiser, which registers the reset once, on first use.
std::set<ImagePickerSourceType>& unavailableSources() {
    static std::set<ImagePickerSourceType> unavailable;
    static const bool registered =
        (TestReset::add([] { ImagePicker::resetAvailabilityForTesting(); }), true);
    (void)registered;
    return unavailable;
}

constexpr double kBarHeight = 64;
constexpr double kGridGap = 2;
constexpr int kGridColumns = 4;

const Size kPhotoSize{320, 320};

// A photo of the bundle's demo album (people in their clothes, clothes), or a plain picture of
// the photo's size when the bundle has none.
ImagePtr demoPhoto(const char* name) {
    if (ImagePtr photo = Image::named(name)) return photo;
    // At scale 2 the blank holds 640 x 640 pixels but still measures 320 x 320 points.
    return Image::blank(kPhotoSize, 2, Color::rgb255(200, 200, 200));
}

// The photos the device's album starts with, so that there is something to pick.
std::vector<ImagePtr> samplePictures() {
    std::vector<ImagePtr> pictures;
    for (const char* name : {"album_sample_1", "album_sample_2", "album_sample_3", "album_sample_4",
                             "album_sample_5", "album_sample_6"}) {
        pictures.push_back(demoPhoto(name));
    }
    return pictures;
}

}  // namespace

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
    return unavailableSources().count(type) == 0;
}

void ImagePicker::setSourceTypeAvailableForTesting(ImagePickerSourceType type, bool available) {
    if (available) {
        unavailableSources().erase(type);
    } else {
        unavailableSources().insert(type);
    }
}

void ImagePicker::resetAvailabilityForTesting() {
    unavailableSources().clear();
}

void ImagePicker::viewDidLoad() {
    ViewController::viewDidLoad();
    View& root = *view();
    const bool camera = sourceType_ == ImagePickerSourceType::Camera;
    root.setBackgroundColor(camera ? Color::black() : Color::whiteColor());

    auto bar = std::make_shared<View>(Rect{0, 0, root.bounds().width(), kBarHeight});
    bar->setBackgroundColor(Color::rgb255(247, 247, 247));
    auto title = std::make_shared<Label>(Rect{60, 20, root.bounds().width() - 120, 44});
    title->setText(camera ? "拍照" : "照片");
    title->setFont(Font::boldSystem(17));
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    auto cancelButton = std::make_shared<Button>(Rect{root.bounds().width() - 60, 20, 60, 44});
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(Color::rgb255(0, 122, 255));
    // The button sits in the picker's own view tree, so a strong pointer in its action would form
    // a cycle and keep the picker alive. Once the picker is gone, lock() gives null and a tap does
    // nothing.
    const std::weak_ptr<ViewController> weakSelf = weak_from_this();
    cancelButton->addAction(ControlEvent::TouchUpInside, [weakSelf](Control&) {
        if (const auto self = std::static_pointer_cast<ImagePicker>(weakSelf.lock())) {
            self->cancel();
        }
    });
    bar->addSubview(cancelButton);
    root.addSubview(bar);

    if (camera) {
        addViewfinder(root, kBarHeight);
    } else {
        addAlbumGrid(root, kBarHeight);
    }
}

void ImagePicker::addAlbumGrid(View& root, double top) {
    // The album: the photos it came with, then what was saved to it, oldest first.
    std::vector<ImagePtr> pictures = samplePictures();
    const auto& saved = PhotoLibrary::shared().savedImages();
    pictures.insert(pictures.end(), saved.begin(), saved.end());
    // Four columns need five gaps: a width of 320 gives (320 - 10) / 4 = 77.5. With the gap, a row
    // takes 79.5, so a root 480 high has 416 below the bar and room for 5 whole rows, or 20
    // photos.
    const double side =
        (root.bounds().width() - kGridGap * (kGridColumns + 1)) / static_cast<double>(kGridColumns);
    // The grid does not scroll: when the album outgrows the screen, it shows the newest rows.
    const auto rows =
        static_cast<std::size_t>(std::max(0.0, (root.bounds().height() - top) / (side + kGridGap)));
    const std::size_t fits = rows * kGridColumns;
    if (pictures.size() > fits) {
        // Rounds the excess up to whole rows, so the photos that stay keep their columns. With 23
        // photos and room for 20, (3 + 3) / 4 = 1 row is hidden: the 4 oldest go and 19 remain.
        const std::size_t hidden = (pictures.size() - fits + kGridColumns - 1) / kGridColumns;
        pictures.erase(pictures.begin(),
                       pictures.begin() + static_cast<std::ptrdiff_t>(hidden * kGridColumns));
    }
    const std::weak_ptr<ViewController> weakSelf = weak_from_this();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto column = static_cast<double>(i % kGridColumns);
        const auto row = static_cast<double>(i / kGridColumns);
        const double y = top + kGridGap + row * (side + kGridGap);
        auto cell =
            std::make_shared<Button>(Rect{kGridGap + column * (side + kGridGap), y, side, side});
        cell->setBackgroundImage(pictures[i]);
        // The action holds its own pointer to the photo, because the local vector is gone by the
        // time a tap arrives.
        cell->addAction(ControlEvent::TouchUpInside, [weakSelf, picture = pictures[i]](Control&) {
            if (const auto self = std::static_pointer_cast<ImagePicker>(weakSelf.lock())) {
                self->pick(picture);
            }
        });
        root.addSubview(cell);
    }
}

void ImagePicker::addViewfinder(View& root, double top) {
    constexpr double kShutterSide = 66;
    const double width = root.bounds().width();
    const double height = root.bounds().height();
    // Leaves a strip of 110 points at the bottom for the shutter, whose centre lies 55 points
    // above the edge, in the middle of the strip. At a height of 568 the strip starts at 458 and
    // the shutter spans 480 to 546. A change to one number needs the other adjusted too.
    auto finder = std::make_shared<View>(Rect{0, top, width, height - top - 110});
    finder->setBackgroundColor(Color::rgb255(60, 60, 60));
    finder->setUserInteractionEnabled(false);
    root.addSubview(finder);

    auto shutter = std::make_shared<Button>(Rect{
        (width - kShutterSide) / 2, height - 55 - kShutterSide / 2, kShutterSide, kShutterSide});
    shutter->setBackgroundColor(Color::whiteColor());
    shutter->layer().cornerRadius = kShutterSide / 2;
    const std::weak_ptr<ViewController> weakSelf = weak_from_this();
    shutter->addAction(ControlEvent::TouchUpInside, [weakSelf](Control&) {
        if (const auto self = std::static_pointer_cast<ImagePicker>(weakSelf.lock())) {
            // No camera is involved: each press delivers the same bundled picture, or the grey
            // blank when the bundle lacks it.
            self->pick(demoPhoto("camera_sample"));
        }
    });
    root.addSubview(shutter);
}

// Takes the same path as a tap on a photo, so tests see the same delegate calls.
void ImagePicker::pickImageForTesting(ImagePtr image) {
    pick(std::move(image));
}

void ImagePicker::cancelForTesting() {
    cancel();
}

// There is no cropping step: when editing is allowed, the edited image is the original and the
// crop rectangle covers its whole size in points. A null image is still reported, with neither of
// those set.
void ImagePicker::pick(ImagePtr image) {
    ImagePickerMediaInfo info;
    info.originalImage = image;
    if (allowsEditing_ && image) {
        info.editedImage = image;
        info.cropRect = Rect{{0, 0}, image->size()};
    }
    // With a delegate the picker does not dismiss itself here, so closing it is left to the
    // delegate. cancel follows the same rule.
    if (const auto listener = delegate()) {
        listener->didFinishPicking(*this, info);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void ImagePicker::cancel() {
    if (const auto listener = delegate()) {
        listener->didCancel(*this);
    } else {
        dismissViewControllerAnimated(true);
    }
}

}  // namespace sys
