#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"

namespace sys {

class ImagePicker;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What the user picked.
struct ImagePickerMediaInfo {
    ImagePtr originalImage;
    // Set when the picker allows editing.
    ImagePtr editedImage;
    std::optional<Rect> cropRect;
    std::string mediaType = "public.image";
};

// Hears the user's choice. The delegate dismisses the picker; without a delegate the picker
// dismisses itself.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void didFinishPicking(ImagePicker& picker, const ImagePickerMediaInfo& info) {
        (void)picker;
        (void)info;
    }
    virtual void didCancel(ImagePicker& picker) { (void)picker; }
};

// The system's picture picker, presented modally: a bar with "取消" over the album's pictures
// (a tap picks one) or, for the camera, a viewfinder with a shutter that takes a picture. Tests
// answer for the user with pickImageForTesting() and cancelForTesting().
class ImagePicker : public ViewController {
public:
    // Every source is available unless a test says otherwise.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static void setSourceTypeAvailableForTesting(ImagePickerSourceType type, bool available);
    static void resetAvailabilityForTesting();

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    std::shared_ptr<ImagePickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The user picks `image` (with editing allowed, the edit keeps the whole picture).
    void pickImageForTesting(ImagePtr image);
    void cancelForTesting();

    void viewDidLoad() override;

private:
    void pick(ImagePtr image);
    void cancel();
    void addAlbumGrid(View& root, double top);
    void addViewfinder(View& root, double top);

    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerDelegate> delegate_;
};

}  // namespace sys
