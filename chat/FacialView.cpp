/*
 * Lays out a grid of emoji buttons with a delete and a send key, and reports taps to a delegate.
 * The face list is taken once in the constructor, and each face button carries its index in that
 * list as its tag. Face and delete taps both go through selected(), which tells them apart by tag,
 * while the send key has its own path. The delegate is held weakly, and taps do nothing once it is
 * gone.
 */
#include "chat/FacialView.h"

#include "chat/Emoji.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"

FacialView::FacialView(sys::Rect frame) : sys::View(frame), faces_(Emoji::allEmoji()) {}

// Adds a new set of buttons on each call and removes none. The view must already be owned by a
// shared_ptr, because the handlers need weak pointers to it.
void FacialView::loadFacialView(int /*page*/, sys::Size /*size*/) {
    const double w = frame().size.width / kColumns;
    const double h = frame().size.height / kRows;
    const std::weak_ptr<const void> owner = weak_from_this();
    // The buttons become subviews of this view, so a strong capture in their handlers would keep
    // the view alive through its own children.
    const auto weakSelf = std::weak_ptr<FacialView>(sys::sharedFrom(this));

    auto deleteKey = sys::View::make<sys::Button>(sys::Rect{7 * w, 4 * h, w, h});
    deleteKey->setBackgroundColor(sys::Color::clear());
    deleteKey->setImage(sys::Image::named("faceDelete"));
    deleteKey->setTag(kDeleteTag);
    deleteKey->setAccessibilityIdentifier("faceDelete");
    deleteKey->addTarget(owner, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& key) {
        if (auto self = weakSelf.lock()) self->selected(static_cast<const sys::Button&>(key));
    });
    addSubview(deleteKey);

    // Starts 10 points left of column 6 and is 10 wider than a cell, so it ends at 7 * w, exactly
    // where the delete key begins.
    auto sendKey = sys::View::make<sys::Button>(sys::Rect{6 * w - 10, 4 * h + 5, w + 10, h - 10});
    sendKey->setTitle(std::string("发送"));
    sendKey->setTitleColor(sys::Color::whiteColor());
    sendKey->titleLabel()->setFont(sys::Font::system(14));
    sendKey->setBackgroundColor(sys::Color::black());
    sendKey->addTarget(owner, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) self->sendAction();
    });
    addSubview(sendKey);

    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * kColumns + column);
            // Leaves the whole method, not just the row, once the faces run out. Both keys are
            // added above the loop for that reason.
            if (index >= faces_.size()) return;
            auto face = sys::View::make<sys::Button>(sys::Rect{column * w, row * h, w, h});
            face->setBackgroundColor(sys::Color::clear());
            face->setTitle(faces_[index]);
            face->titleLabel()->setFont(sys::Font::named("AppleColorEmoji", 29));
            face->setTag(static_cast<std::int64_t>(index));
            face->addTarget(owner, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& key) {
                if (auto self = weakSelf.lock()) {
                    self->selected(static_cast<const sys::Button&>(key));
                }
            });
            addSubview(face);
        }
    }
}

void FacialView::selected(const sys::Button& button) {
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    // Tested before the tag is used as an index, so the delete tag must differ from every face
    // index.
    if (button.tag() == kDeleteTag) {
        delegate->deleteSelected(std::nullopt);
        return;
    }
    // A negative tag turns into a huge unsigned value here and fails the range check below.
    const auto index = static_cast<std::size_t>(button.tag());
    if (index < faces_.size()) delegate->selectedFacialView(faces_[index]);
}

void FacialView::sendAction() {
    if (const auto delegate = delegate_.lock()) delegate->sendFace();
}
