#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/ImageDownloader.h"
#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}
class WebImageView;

// Hears a WebImageView's loads; every operation is optional.
class WebImageViewDelegate {
public:
    virtual ~WebImageViewDelegate() = default;
    virtual void onImageLoadStart(WebImageView& view) { (void)view; }
    virtual void onImageLoadSuccess(WebImageView& view, const sys::ImagePtr& image) {
        (void)view, (void)image;
    }
    virtual void onImageLoadFailed(WebImageView& view) { (void)view; }
};

// One remote picture, loaded through the image downloader, with a cover picture above it while
// it loads and after a failure; a tap sends the action to the target.
class WebImageView : public sys::View {
public:
    using Action = std::function<void(WebImageView& sender)>;

    // As an interface file builds it: taps are handled once addTarget is called.
    WebImageView();
    // Taps are handled from the start.
    explicit WebImageView(sys::Rect frame);
    ~WebImageView() override;

    // Loads the picture at the URL (none: only reports the start and shows the cover).
    void setImageUrl(std::optional<std::string> url);
    // Shows the named bundle picture at once (when a name is given), then loads the URL when it
    // is a valid web address; any other text is ignored.
    void setImageUrl(const sys::Value& url, const std::string& placeHolder);
    // Shows a local picture; the running download is cancelled, so it never replaces it.
    void setImage(sys::ImagePtr image);
    void setCoverImage(sys::ImagePtr image);

    const std::optional<std::string>& getImageUrl() const { return imageUrl_; }
    const std::shared_ptr<sys::ImageView>& getImageView() const { return imageView_; }
    const std::shared_ptr<sys::ImageView>& getCoverImageView() const { return coverImageView_; }

    std::shared_ptr<WebImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebImageViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The caller's own tag; never read by the view.
    const sys::Value& userInfo() const { return userInfo_; }
    void setUserInfo(sys::Value info) { userInfo_ = std::move(info); }

    // The action runs on a tap while the target lives; this also switches tap handling on.
    void addTarget(std::weak_ptr<const void> target, Action action);
    // Cancels the running download, if any.
    void cancelCurrentImageLoad();

    void layoutSubviews() override;
    void touchesBegan(const std::vector<sys::Touch>& touches) override;
    void touchesMoved(const std::vector<sys::Touch>& touches) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    void initlize();
    bool handlesTaps() const;
    void downloadFinished(sys::ImagePtr image, const std::optional<sys::Error>& error);

    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::ImageView> coverImageView_;
    std::weak_ptr<WebImageViewDelegate> delegate_;
    sys::Value userInfo_;
    std::weak_ptr<const void> target_;
    Action action_;
    std::optional<std::string> imageUrl_;
    bool isPressed_ = false;
    bool processEvent_ = false;
};
