#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/FacialView.h"
#include "platform/uikit/View.h"

// What the emoji panel tells the input bar.
class DXFaceDelegate {
public:
    virtual ~DXFaceDelegate() = default;
    // An emoji to insert (isDelete false), or the delete key (string none, isDelete true).
    virtual void selectedFacialView(const std::optional<std::string>& string, bool isDelete) = 0;
    virtual void sendFace() = 0;
};

// The 200-point emoji panel below the input bar's row: the grid of the panel's emoji and its
// send and delete keys.
class DXFaceView : public sys::View, public FacialViewDelegate {
public:
    explicit DXFaceView(sys::Rect frame);

    std::shared_ptr<DXFaceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DXFaceDelegate> delegate) { delegate_ = std::move(delegate); }

    // Whether the text is exactly one of the panel's emoji.
    bool stringIsFace(const std::string& string) const;

    const std::shared_ptr<FacialView>& facialView() const { return facialView_; }

    // The grid's reports, passed on to the delegate.
    void selectedFacialView(const std::string& face) override;
    void deleteSelected(const std::optional<std::string>& string) override;
    void sendFace() override;

protected:
    void afterInit() override;

private:
    std::shared_ptr<FacialView> facialView_;
    std::weak_ptr<DXFaceDelegate> delegate_;
};
