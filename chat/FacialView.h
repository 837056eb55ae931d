#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"

namespace sys {
class Button;
}

// What the emoji grid reports. Every operation is optional.
class FacialViewDelegate {
public:
    virtual ~FacialViewDelegate() = default;
    virtual void selectedFacialView(const std::string& face) { (void)face; }
    // The delete key: always none from the grid.
    virtual void deleteSelected(const std::optional<std::string>& string) { (void)string; }
    virtual void sendFace() {}
};

// The grid of the emoji panel: the emoji, 8 columns by 5 rows, with the send and delete keys
// in the last row.
class FacialView : public sys::View {
public:
    static constexpr std::int64_t kDeleteTag = 10000;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;

    explicit FacialView(sys::Rect frame);

    const std::vector<std::string>& faces() const { return faces_; }
    std::shared_ptr<FacialViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FacialViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Builds the keys and the grid. One page: neither argument changes the result.
    void loadFacialView(int page, sys::Size size);

    // The key's action: the delete key or the emoji with the button's tag as index.
    void selected(const sys::Button& button);
    void sendAction();

private:
    std::vector<std::string> faces_;
    std::weak_ptr<FacialViewDelegate> delegate_;
};
