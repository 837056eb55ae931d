/*
 * Builds a sheet of item buttons and carries it from sliding in to removal. create checks the
 * items and makes the sheet before calling build, because the weak references that build hands to
 * the buttons need a sheet already owned by a shared pointer. build stacks the parts with a
 * running y, which addButton moves on and which ends as the panel's height. show and dismiss both
 * go through slidePanel, which moves the panel and fades the background together. A tap on an
 * item's button reaches onButtonClicked, which starts the dismissal before it runs the action.
 */
#include "ui/TNActionSheet.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "ui/TNButtonItem.h"
#include "ui/UIButton_ActionItem.h"

namespace {

constexpr double kTopSpace = 20;
constexpr double kSpacing = 10;
// Only a one-point border of a button picture keeps its size; the middle stretches to the button.
const sys::EdgeInsets kCaps{1, 1, 1, 1};

sys::ImagePtr stretchable(const char* name) {
    const sys::ImagePtr image = sys::Image::named(name);
    return image ? image->resizable(kCaps) : nullptr;
}

}  // namespace

std::shared_ptr<TNActionSheet> TNActionSheet::create(
    std::optional<std::string> title, sys::ViewPtr descriptionView,
    std::shared_ptr<TNButtonItem> destructiveButton, std::shared_ptr<TNButtonItem> cancelItem,
    Items otherItems) {
    // Nulls go first, so a list holding only nulls counts as empty. A title or description alone
    // doesn't make a sheet.
    std::erase(otherItems, nullptr);
    if (!destructiveButton && !cancelItem && otherItems.empty()) return nullptr;
    auto sheet = sys::View::make<TNActionSheet>();
    sheet->build(title, descriptionView, destructiveButton, cancelItem, otherItems);
    return sheet;
}

TNActionSheet::TNActionSheet() : sys::View(sys::Screen::main().bounds()) {}

void TNActionSheet::build(const std::optional<std::string>& title,
                          const sys::ViewPtr& descriptionView,
                          const std::shared_ptr<TNButtonItem>& destructive,
                          const std::shared_ptr<TNButtonItem>& cancel, const Items& others) {
    const double width = bounds().width();
    const double innerWidth = width - 2 * kMargin;
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();

    background_ = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    background_->setFrame(bounds());
    background_->setBackgroundColor(sys::Color::white(0, 0.5));
    // Weak, since the sheet owns this button through background_, and a strong reference in the
    // handler would keep the sheet alive.
    background_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<TNActionSheet>(weakSelf.lock())) {
            self->dismiss();
        }
    });
    addSubview(background_);

    content_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, 0});
    content_->setBackgroundColor(sys::Color::whiteColor());
    addSubview(content_);
    double y = kTopSpace;

    if (title && !title->empty()) {
        auto label = std::make_shared<sys::Label>(sys::Rect{kMargin, y, innerWidth, 0});
        label->setBackgroundColor(sys::Color::clear());
        label->setTextAlignment(sys::TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setFont(sys::Font::system(14));
        label->setText(*title);
        label->sizeToFit();
        // sizeToFit can narrow the label to its text. The full inner width is put back so that the
        // text centres across the panel; only the fitted height is kept.
        label->setFrame({kMargin, y, innerWidth, label->frame().height()});
        content_->addSubview(label);
        y += label->frame().height() + kSpacing;
    }
    if (descriptionView) {
        // A view 200 high is cut to 120 by the clipping container; one 80 high keeps its 80.
        const double height = std::min(kDescriptionMaxHeight, descriptionView->frame().height());
        auto container = std::make_shared<sys::View>(sys::Rect{kMargin, y, innerWidth, height});
        container->setClipsToBounds(true);
        container->addSubview(descriptionView);
        content_->addSubview(container);
        y += height + kSpacing;
    }
    if (destructive) addButton(destructive, true, y);
    for (const auto& item : others) addButton(item, false, y);
    if (cancel) addButton(cancel, false, y);

    // y already holds the gap after the last button, so 20 points remain below it. One button and
    // nothing else gives 20 + 40 + 10 + 10 = 80.
    y += kSpacing;
    content_->setFrame({0, 0, width, y});
}

void TNActionSheet::addButton(const std::shared_ptr<TNButtonItem>& item, bool destructive,
                              double& y) {
    auto button = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    button->setFrame({kMargin, y, bounds().width() - 2 * kMargin, kButtonHeight});
    setActionItem(*button, item);
    // A destructive item gets this look even when it has a colour of its own.
    if (destructive) {
        button->setBackgroundImage(stretchable("ActionButtonBGSestructive"),
                                   sys::ControlState::Normal);
        button->setBackgroundImage(stretchable("ActionButtonBGDestructiveHighlighted"),
                                   sys::ControlState::Highlighted);
    } else if (item->color()) {
        button->setBackgroundColor(item->color());
    } else {
        button->setBackgroundImage(stretchable("ActionButtonBGNormal"), sys::ControlState::Normal);
    }
    button->setTitle(item->title(), sys::ControlState::Normal);
    button->titleLabel()->setFont(sys::Font::system(14));
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& sender) {
        const auto self = std::static_pointer_cast<TNActionSheet>(weakSelf.lock());
        if (self) self->onButtonClicked(static_cast<sys::Button&>(sender));
    });
    content_->addSubview(button);
    buttons_.push_back(std::move(button));
    y += kButtonHeight + kSpacing;
}

void TNActionSheet::slidePanel(bool in, std::function<void()> done) {
    const double height = bounds().height();
    // Must be matched by one end call, which is why both completion handlers below make it;
    // otherwise touches would stay ignored.
    sys::Application::shared().beginIgnoringInteractionEvents();
    sys::Animation::animate(
        kSlideSeconds, 0, sys::AnimationOptionNone,
        [this, in, height] {
            sys::Rect panel = content_->frame();
            // In a sheet 800 high, a panel of 130 rests at 670 when in and at 800, just below the
            // edge, when out.
            panel.origin.y = in ? height - panel.height() : height;
            content_->setFrame(panel);
            background_->setAlpha(in ? 1 : 0);
        },
        // Touches come back also when the slide ends after its session: only `done` is its.
        inSession(
            [done = std::move(done)](bool) {
                sys::Application::shared().endIgnoringInteractionEvents();
                if (done) done();
            },
            [](bool) { sys::Application::shared().endIgnoringInteractionEvents(); }));
}

void TNActionSheet::show() {
    const auto windows = sys::Application::shared().windows();
    if (windows.empty()) return;
    // The starting state is set before the sheet joins the window; otherwise the panel could be
    // seen in place before it slides.
    background_->setAlpha(0);
    sys::Rect panel = content_->frame();
    panel.origin.y = bounds().height();
    content_->setFrame(panel);
    shownUnder_ = Session::current();
    windows.front()->addSubview(shared_from_this());
    slidePanel(true, nullptr);
}

void TNActionSheet::dismiss() {
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // Removal waits for the end of the slide, so the panel stays visible on its way out.
    slidePanel(false, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->removeFromSuperview();
    });
}

void TNActionSheet::onButtonClicked(sys::Button& button) {
    const std::shared_ptr<TNButtonItem> item = actionItem(button);
    // This only starts the slide, so the action below runs without waiting for the sheet to be
    // gone.
    dismiss();
    // A sheet that was never shown has no session recorded, and its actions aren't held back.
    if (shownUnder_ && !shownUnder_->stands()) return;
    if (item && item->action()) item->action()();
}
