#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/uikit/View.h"

class UserHeaderView;
class UserInfo;

// A row of up to maxCount avatars, spaced evenly across the row and overlapping (each above
// the one before) when the row is short.
class QYAvatarsView : public sys::View {
public:
    QYAvatarsView(sys::Rect frame, sys::EdgeInsets edgeInsets, std::size_t maxCount,
                  double borderWidth);

    // One avatar per user, in order; the rest are hidden. Users past the row are ignored.
    void refreshViewWithUsers(const std::vector<std::shared_ptr<UserInfo>>& users);

    const std::vector<std::shared_ptr<UserHeaderView>>& avatarsArray() const {
        return avatarsArray_;
    }

private:
    std::vector<std::shared_ptr<UserHeaderView>> avatarsArray_;
};
