#include "wardrobe/PrivateBaseView.h"

#include "account/UserCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"

PrivateBaseView::PrivateBaseView(sys::Rect frame, std::string userID, PrivateToolCompletion block)
    : QYAnimationView(frame), userID_(std::move(userID)), block_(std::move(block)) {}

bool PrivateBaseView::isEditable() const {
    return !userID_.empty() && userID_ == UserCenter::currentUserID();
}

void PrivateBaseView::afterInit() {
    QYAnimationView::afterInit();
    // Waits below the window; shown, it slides up by its own height.
    sys::Rect rect = frame();
    rect.origin.y += rect.size.height;
    setFrame(rect);
    setDireciton(kUp);
    setBackgroundColor(sys::Color::black().withAlpha(0.4));

    const double width = rect.size.width;
    auto panel = sys::View::make<sys::View>(sys::Rect{0, rect.size.height - 300, width, 300});
    panel->setBackgroundColor(sys::Color::whiteColor());
    addSubview(panel);
    auto title = sys::View::make<sys::Label>(sys::Rect{0, 10, width, 30});
    title->setTextAlignment(sys::TextAlignment::Center);
    title->setFont(sys::Font::boldSystem(16));
    title->setText(formTitle());
    panel->addSubview(title);

    const bool editable = isEditable();
    double y = 50;
    for (const auto& [key, placeholder] : formFields()) {
        auto field = sys::View::make<sys::TextField>(sys::Rect{20, y, width - 40, 36});
        field->setPlaceholder(placeholder);
        field->setBorderStyle(sys::TextBorderStyle::RoundedRect);
        field->setEnabled(editable);
        field->setAccessibilityIdentifier(key);
        panel->addSubview(field);
        fields_.emplace_back(key, field);
        y += 46;
    }
    const std::weak_ptr<PrivateBaseView> weakSelf = sys::sharedFrom(this);
    const auto button = [&](const char* text, double x, void (PrivateBaseView::*action)()) {
        auto control = sys::View::make<sys::Button>(sys::Rect{x, 250, 120, 36});
        control->setTitle(text);
        control->setTitleColor(sys::Color::whiteColor());
        control->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
        control->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                           [weakSelf, action](sys::Control&) {
                               if (const auto self = weakSelf.lock()) ((*self).*action)();
                           });
        panel->addSubview(control);
    };
    if (editable) button(kSaveTitle, width / 2 + 10, &PrivateBaseView::onClickSave);
    button(kCloseTitle, editable ? width / 2 - 130 : (width - 120) / 2,
           &PrivateBaseView::onClickClose);
}

void PrivateBaseView::viewDidDisapper(bool animated) {
    QYAnimationView::viewDidDisapper(animated);
    removeFromSuperview();
}

std::shared_ptr<sys::TextField> PrivateBaseView::fieldForKey(const std::string& key) const {
    for (const auto& [name, field] : fields_) {
        if (name == key) return field;
    }
    return nullptr;
}

sys::Value PrivateBaseView::savedResult() const {
    sys::Value result = sys::Value::dictionary();
    for (const auto& [key, field] : fields_) result.asDictionary()->set(key, field->text());
    return result;
}

void PrivateBaseView::onClickSave() {
    if (!isEditable()) return;
    const sys::Value result = savedResult();
    if (reportsSave(result)) {
        finish(false, result);
    } else {
        finish(true, sys::Value());
    }
}

void PrivateBaseView::onClickClose() {
    finish(true, sys::Value());
}

void PrivateBaseView::finish(bool cancelled, const sys::Value& result) {
    const PrivateToolCompletion block = std::move(block_);
    block_ = nullptr;
    viewShow(false, true);
    if (block) block(cancelled, result);
}
