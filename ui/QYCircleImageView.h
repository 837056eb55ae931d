#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageDownloader.h"
#include "platform/uikit/PictureLoad.h"
#include "platform/uikit/View.h"

namespace sys {
class BitmapContext;
}

// A picture drawn inside a circle, with an optional ring, that can load a remote picture over
// a placeholder. The avatar of the chat and list cells, the profile headers and the groups of
// avatars.
class QYCircleImageView : public sys::View {
public:
    // An empty view; the owner sets its frame.
    QYCircleImageView();
    // A square of side 2 x radius at the origin, filled by its picture.
    explicit QYCircleImageView(double radius);
    // Keeps the origin; the side is the shorter of the width and the height.
    explicit QYCircleImageView(sys::Rect frame);
    ~QYCircleImageView() override;

    // Shows the placeholder (none clears the picture), then loads the URL unless it is empty.
    // Setting another URL drops the earlier download, so a reused cell never shows a late
    // picture of a URL it no longer shows.
    void setImageWithUrl(const std::string& url, sys::ImagePtr placeHolder);

    const sys::ImagePtr& image() const { return image_; }
    // Also drops the download on its way, so its late picture never replaces this one.
    void setImage(sys::ImagePtr image);
    // The ring's width, and how far inside the edge the picture's circle lies.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const std::optional<sys::Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<sys::Color> color);
    // The picture unclipped, and no ring.
    bool disableClip() const { return disableClip_; }
    void setDisableClip(bool disable);

    // Draws the picture, clipped to the circle, then the ring, in the view's bounds.
    void drawRect(sys::BitmapContext& context, sys::Rect dirtyRect) const override;
    // Where a picture of `picture` size is drawn in `bounds`: filling it by its shorter side,
    // centred, the offset rounded down to a whole point.
    static sys::Rect pictureRect(sys::Size picture, sys::Size bounds);

private:
    sys::ImagePtr image_;
    double borderWidth_ = 0;
    std::optional<sys::Color> borderColor_;
    bool disableClip_ = false;
    sys::PictureLoad load_;
};
