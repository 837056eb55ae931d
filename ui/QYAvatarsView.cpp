/*
 * Makes a fixed set of round avatars up front, all hidden, then fills and shows as many as there
 * are users. Only the constructor creates and places them; a refresh reuses them, so their number
 * and positions stay as built.
 */
#include "ui/QYAvatarsView.h"

#include "ui/UserHeaderView.h"

QYAvatarsView::QYAvatarsView(sys::Rect frame, sys::EdgeInsets edgeInsets, std::size_t maxCount,
                             double borderWidth)
    : sys::View(frame) {
    const double radius = (frame.height() - edgeInsets.top - edgeInsets.bottom) / 2;
    const double count = static_cast<double>(maxCount);
    // A row of one has no gap to share out.
    const double gap =
        maxCount > 1 ? (frame.width() - edgeInsets.left - edgeInsets.right - 2 * radius * count) /
                           (count - 1)
                     : 0;
    for (std::size_t i = 0; i < maxCount; ++i) {
        auto avatar = sys::View::make<UserHeaderView>(radius);
        avatar->setBorderColor(sys::Color::whiteColor());
        avatar->setBorderWidth(borderWidth);
        avatar->setHidden(true);
        // Centres lie one diameter plus the gap apart. Five avatars in a 320 x 40 row without
        // insets have radius 20 and gap (320 - 200) / 4 = 30, so the centres run 20, 90, up to
        // 300.
        avatar->setCenter({edgeInsets.left + radius + (gap + 2 * radius) * static_cast<double>(i),
                           radius + edgeInsets.top});
        addSubview(avatar);
        // Moved last, since the pointer is empty afterwards.
        avatarsArray_.push_back(std::move(avatar));
    }
}

void QYAvatarsView::refreshViewWithUsers(const std::vector<std::shared_ptr<UserInfo>>& users) {
    for (std::size_t i = 0; i < avatarsArray_.size(); ++i) {
        const auto& avatar = avatarsArray_[i];
        if (i < users.size()) {
            avatar->setUser(users[i]);
            avatar->setHidden(false);
        } else {
            avatar->setHidden(true);
        }
    }
}
