/*
 * Wraps the emoji grid with a 5-point margin and forwards its reports to a weakly held delegate,
 * merging insert and delete into one call told apart by a flag.
 */
#include "chat/DXFaceView.h"

#include <algorithm>

DXFaceView::DXFaceView(sys::Rect frame) : sys::View(frame) {}

void DXFaceView::afterInit() {
    sys::View::afterInit();
    facialView_ = sys::View::make<FacialView>(
        sys::Rect{5, 5, frame().size.width - 10, bounds().size.height - 10});
    facialView_->loadFacialView(1, sys::Size{30, 30});
    // Needs an existing shared owner, so it can't move to the constructor.
    facialView_->setDelegate(std::static_pointer_cast<DXFaceView>(shared_from_this()));
    addSubview(facialView_);
}

// Compares whole strings, so an emoji with other text is no match.
bool DXFaceView::stringIsFace(const std::string& string) const {
    const auto& faces = facialView_->faces();
    return std::find(faces.begin(), faces.end(), string) != faces.end();
}

void DXFaceView::selectedFacialView(const std::string& face) {
    if (const auto delegate = delegate_.lock()) delegate->selectedFacialView(face, false);
}

void DXFaceView::deleteSelected(const std::optional<std::string>& string) {
    if (const auto delegate = delegate_.lock()) delegate->selectedFacialView(string, true);
}

void DXFaceView::sendFace() {
    if (const auto delegate = delegate_.lock()) delegate->sendFace();
}
