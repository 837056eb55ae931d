/*
 * Builds two label and button pairs side by side and fills them from one GET request. Construction
 * only lays the views out; afterInit then connects taps and the two notifications, since their
 * blocks need a weak pointer to the finished strip. A reload passes through requestData, and its
 * success and failure replies both end in refreshViewWithRequire, which chooses texts and titles
 * and hands each side to showSide. Set uid_ before a reload: it is the query and also decides
 * whether the data counts as the viewer's own.
 */
#include "summon/MensRequireDisplayView.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "chat/ChatNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

namespace {

std::shared_ptr<sys::Label> makeStripLabel(sys::Rect frame) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(11));
    label->setTextColor(sys::Color::whiteColor());
    return label;
}

// The button sits 5 points right of the label and is centred by height: in a strip 30 high its y
// is (30 - 24) / 2 = 3. The corner radius of half the height rounds its ends fully. It stays
// hidden until showSide gives it a title.
std::shared_ptr<sys::Button> makeStripButton(const sys::Label& beside, double height) {
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame({beside.frame().maxX() + 5,
                      (height - MensRequireDisplayView::kButtonHeight) / 2,
                      MensRequireDisplayView::kButtonWidth, MensRequireDisplayView::kButtonHeight});
    button->setTitleColor(sys::Color::whiteColor());
    button->titleLabel()->setFont(sys::Font::system(11));
    button->setBackgroundColor(sys::Color::rgb255(38, 186, 18));
    button->layer().cornerRadius = MensRequireDisplayView::kButtonHeight / 2;
    button->setClipsToBounds(true);
    button->setHidden(true);
    return button;
}

bool isFilledText(const std::optional<std::string>& text) {
    // An absent text must be ruled out first, because the right side dereferences it.
    return text && GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(*text));
}

}  // namespace

MensRequireDisplayView::MensRequireDisplayView(sys::Rect frame) : QYAnimationView(frame) {
    setupView();
}

MensRequireDisplayView::~MensRequireDisplayView() {
    // The observers are registered under this same address in afterInit, so it is the key that
    // takes them out again.
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void MensRequireDisplayView::setupView() {
    const double w = frame().width();
    const double h = frame().height();
    auto background = std::make_shared<sys::View>(sys::Rect{0, 0, w, h});
    background->setBackgroundColor(sys::Color::white(0.8));
    addSubview(background);
    setAlpha(0.8);

    // The 50 points left over make room for the button. At a strip width of 320 the label spans 5
    // to 115, its button 120 to 155, and the divider stands at 160.
    requireLabel_ = makeStripLabel({5, 0, w / 2 - 50, h});
    addSubview(requireLabel_);
    requireButton_ = makeStripButton(*requireLabel_, h);
    addSubview(requireButton_);
    // The same layout shifted by half the width: at 320 the label spans 165 to 275 and the button
    // 280 to 315.
    sizeLabel_ = makeStripLabel({w / 2 + 5, 0, w / 2 - 50, h});
    addSubview(sizeLabel_);
    sizeButton_ = makeStripButton(*sizeLabel_, h);
    addSubview(sizeButton_);

    auto divider = std::make_shared<sys::View>(sys::Rect{w / 2, 0, 0.5, h});
    divider->setBackgroundColor(sys::Color::whiteColor());
    addSubview(divider);
}

void MensRequireDisplayView::afterInit() {
    QYAnimationView::afterInit();
    // The strip owns its buttons, so a strong pointer in their actions would form a cycle and keep
    // the strip alive. Taking the pointer needs an object that a shared_ptr already owns, which
    // rules out the constructor.
    const std::weak_ptr<MensRequireDisplayView> weakSelf = sys::sharedFrom(this);
    for (const auto& button : {requireButton_, sizeButton_}) {
        button->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& sender) {
            if (const auto self = weakSelf.lock()) self->onClickButton(sender);
        });
    }
    auto& centre = sys::NotificationCenter::defaultCenter();
    for (const char* name : {NOTI_TOOS_RECEIVE_SUCCESS, NOTI_TOOLS_WRITE_FINISH}) {
        // Either notification reloads the strip whatever tool it concerns; the block does not look
        // at its contents.
        centre.addObserver(static_cast<const void*>(this), name,
                           [weakSelf](const sys::Notification&) {
                               if (const auto self = weakSelf.lock()) self->refreshView();
                           });
    }
}

void MensRequireDisplayView::refreshView() {
    requestData();
}

void MensRequireDisplayView::requestData() {
    // Without a uid nothing is sent and the labels keep what they show.
    if (uid_.empty()) return;
    // Both replies are wrapped by this scope, made before the request goes out, and receive the
    // strip as self instead of capturing this.
    const ReplyScope<MensRequireDisplayView> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"uid", uid_}}),
        shared_from_this(),
        scope.whileOwned([](MensRequireDisplayView& self, const std::shared_ptr<RequestOperation>&,
                            const sys::Value& reply) {
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const auto field = [&data](const char* key) {
                return GlobalConfig::convertToString(data.getObjectForKey(key));
            };
            self.refreshViewWithRequire(field("name"), field("weight"), field("height"));
        }),
        scope.whileOwned([](MensRequireDisplayView& self, const std::shared_ptr<RequestOperation>&,
                            const sys::Error&) {
            // A failure takes the same path as an empty answer, so the man still gets his buttons
            // to fill the data in.
            self.refreshViewWithRequire(std::nullopt, std::nullopt, std::nullopt);
        }));
}

void MensRequireDisplayView::refreshViewWithRequire(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& weight,
                                                    const std::optional<std::string>& height) {
    // Compared when the reply is shown, so the titles follow the user signed in at that moment.
    const bool own = uid_ == UserCenter::currentUserID();
    // What a side's button says: own data can be filled in or changed; the goddess can ask
    // for what is missing.
    const auto buttonTitle = [own](bool isFilled) -> const char* {
        if (own) return isFilled ? "修改" : "填写";
        // Null tells showSide to hide the button. The own-data branch above has a title in both
        // cases, so the man's buttons stay visible.
        return isFilled ? nullptr : "询问";
    };

    const bool hasName = isFilledText(name);
    showSide(*requireLabel_, *requireButton_, "需求：" + (hasName ? *name : kUnfilled),
             buttonTitle(hasName));

    const bool hasHeight = isFilledText(height);
    const bool hasWeight = isFilledText(weight);
    std::string size = "体型：";
    if (!hasHeight && !hasWeight) size += kUnfilled;
    if (hasHeight) size += *height + "cm";
    // The space belongs to the weight, so it also appears without a height: 180 and 70 give
    // "体型：180cm 70kg", 70 alone gives "体型： 70kg".
    if (hasWeight) size += " " + *weight + "kg";
    // One of the two values is enough to count as filled; a goddess who sees only a weight gets no
    // button to ask for the height.
    showSide(*sizeLabel_, *sizeButton_, size, buttonTitle(hasHeight || hasWeight));
}

void MensRequireDisplayView::showSide(sys::Label& label, sys::Button& button,
                                      const std::string& text, const char* buttonTitle) {
    label.setText(text);
    if (buttonTitle) {
        button.setTitle(buttonTitle);
        button.setHidden(false);
        return;
    }
    button.setHidden(true);
    sys::Rect frame = label.frame();
    // Without a button the label can run almost to the edge of its half: 320 / 2 - 10 = 150, so
    // the left one ends at 155, before the divider at 160.
    frame.size.width = this->frame().width() / 2 - 10;
    label.setFrame(frame);
}

void MensRequireDisplayView::onClickButton(sys::Control& sender) {
    // The locked pointer keeps the delegate alive during the call; with none set, or one already
    // gone, the tap has no effect.
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    // The sender is recognised by address, so a control that is neither button reports nothing.
    if (&sender == requireButton_.get()) {
        delegate->mensRequireViewSelectedItem(MensRequireViewDelegate::kClothingCode);
    } else if (&sender == sizeButton_.get()) {
        delegate->mensRequireViewSelectedItem(MensRequireViewDelegate::kSizeCode);
    }
}

void MensRequireDisplayView::completionPrivateTools(const sys::Notification& notification) {
    // Held as a std::string so that the comparisons below go by characters; the codes themselves
    // are plain char pointers.
    const std::string tool = GlobalConfig::convertToString(notification.userInfo["tool"]);
    if (tool == MensRequireViewDelegate::kSizeCode ||
        tool == MensRequireViewDelegate::kClothingCode) {
        refreshView();
    }
}
