/*
 * Runs a dimming view with numbered buttons from its titles to the press that closes it. Titles
 * must be appended before showOver, because the subclass's build() reads them when it makes the
 * buttons. A tap and a press by title both end in pressButtonAtIndex, which removes the view and
 * then checks the condition stored by keepActingScope before it calls buttonPressed.
 */
#include "platform/uikit/ButtonOverlay.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

ButtonOverlay::ActingScope& actingScope() {
    static ButtonOverlay::ActingScope scope;
    return scope;
}

}  // namespace

void ButtonOverlay::setActingScope(ActingScope scope) {
    actingScope() = std::move(scope);
}

void ButtonOverlay::keepActingScope() {
    const ActingScope& scope = actingScope();
    // The scope is asked now, but the check it answers with runs only at the press. With no scope
    // installed the check stays empty, which a press takes as still holding.
    shownUnder_ = scope ? scope() : StillHolds();
}

std::string ButtonOverlay::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

std::int64_t ButtonOverlay::appendButton(std::string title) {
    titles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

void ButtonOverlay::showOver(const std::shared_ptr<Window>& window, const std::string& missing) {
    if (!window) {
        Log::write(missing);
        return;
    }
    build(window->bounds());
    window->addSubview(shared_from_this());
}

void ButtonOverlay::dimmedCover(const Rect& area) {
    // Walks a copy, since each removal changes the view's own list of subviews.
    for (const ViewPtr& sub : std::vector<ViewPtr>(subviews())) sub->removeFromSuperview();
    setFrame(area);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setBackgroundColor(Color::white(0, 0.4));
}

std::shared_ptr<Button> ButtonOverlay::makeButton(std::int64_t index) {
    auto button = Button::withType(ButtonType::System);
    button->setTitle(buttonTitleAtIndex(index));
    button->setTag(index);
    // The view holds its buttons and they hold their actions, so a strong pointer here would keep
    // the view alive in a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(ControlEvent::TouchUpInside, [weak, index](Control&) {
        if (auto self = std::static_pointer_cast<ButtonOverlay>(weak.lock()))
            self->pressButtonAtIndex(index);
    });
    return button;
}

void ButtonOverlay::dismissWithClickedButtonIndex(std::int64_t index, bool animated) {
    (void)index;
    (void)animated;
    removeFromSuperview();
}

bool ButtonOverlay::pressButtonAtIndex(std::int64_t index) {
    // Once a press has removed the view, a second one stops here, so buttonPressed runs at most
    // once per showing.
    if (index < 0 || index >= numberOfButtons() || !isVisible()) return false;
    // The window lets go of the view; the callbacks may still read it.
    const ViewPtr keep = shared_from_this();
    removeFromSuperview();
    // When the scope has lapsed the press still counts: the view is gone and the answer is true.
    if (!shownUnder_ || shownUnder_()) buttonPressed(index);
    return true;
}

bool ButtonOverlay::pressButtonWithTitle(const std::string& title) {
    const auto it = std::find(titles_.begin(), titles_.end(), title);
    return it != titles_.end() && pressButtonAtIndex(it - titles_.begin());
}

}  // namespace sys
