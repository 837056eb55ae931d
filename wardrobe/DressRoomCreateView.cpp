/*
 * A pop-up that asks for a name and creates a fitting room under it on the server. The create
 * button checks the name, starts the spinner and posts the request; a successful reply goes to
 * created, which resets the field, hands the new room to block_ and closes the pop-up. A failure
 * stops the spinner and shows a message, leaving the pop-up open. Appearing and disappearing also
 * drive the dimming layer and the field's focus.
 */
#include "wardrobe/DressRoomCreateView.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"
#include "wardrobe/DressRoomModelItem.h"

namespace {

// The field and button start at 84 and are 40 high, so 26 points stay free below them.
constexpr double kPanelHeight = 150;

}  // namespace

DressRoomCreateView::DressRoomCreateView(sys::Rect frame) : QYAnimationView(frame) {}

// The layout: a dimming layer over the whole pop-up and, at its top, a white panel holding the
// name field and the create button.
void DressRoomCreateView::afterInit() {
    QYAnimationView::afterInit();
    const double width = frame().width();
    alphaView_ = std::make_shared<sys::Label>(sys::Rect{0, 0, width, frame().height()});
    alphaView_->setBackgroundColor(sys::Color::black());
    alphaView_->setAlpha(0);
    alphaView_->setHidden(true);
    addSubview(alphaView_);
    // Added after the dimming layer, so the panel lies above it and is not darkened.
    displayView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, kPanelHeight});
    displayView_->setBackgroundColor(sys::Color::whiteColor());
    addSubview(displayView_);
    // At a width of 320 the field spans 20 to 220 and the button 230 to 300, leaving a gap of 10
    // and a margin of 20.
    titleTF_ = std::make_shared<sys::TextField>(sys::Rect{20, 84, width - 120, 40});
    titleTF_->setPlaceholder(kNamePlaceholder);
    titleTF_->setFont(sys::Font::system(14));
    displayView_->addSubview(titleTF_);
    createButton_ = std::make_shared<sys::Button>(sys::Rect{width - 90, 84, 70, 40});
    createButton_->setTitle(kCreateTitle, sys::ControlState::Normal);
    createButton_->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
    createButton_->setBackgroundColor(sys::Color::rgb255(0xFF, 0x64, 0xA5));
    createButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<DressRoomCreateView>(weakSelf.lock()))
                self->onClickCreate();
        });
    displayView_->addSubview(createButton_);
    // The spinner stays above the panel.
    if (const auto& indicator = refreshIndicator()) bringSubviewToFront(indicator.get());
    // Comes after the subviews are built, since it works on titleTF_.
    initializeView();
    initializeData();
}

void DressRoomCreateView::initializeView() {
    // Needs a shared pointer that already owns this view, which does not exist while the
    // constructor runs.
    titleTF_->setDelegate(std::dynamic_pointer_cast<sys::TextFieldDelegate>(shared_from_this()));
    GlobalConfig::textFieldAddLeftView(titleTF_);
    titleTF_->layer().borderWidth = 0.5;
    titleTF_->layer().borderColor = sys::Color::black();
}

void DressRoomCreateView::initializeData() {
    setAnimationDuration(0.6);
}

void DressRoomCreateView::viewDidApper(bool animated) {
    QYAnimationView::viewDidApper(animated);
    alphaView_->setHidden(false);
    // Disappearing hides the layer but leaves its alpha at 0.5; starting from 0 again makes each
    // showing fade in.
    alphaView_->setAlpha(0);
    sys::Animation::animate(0.2, [weakLayer = std::weak_ptr<sys::Label>(alphaView_)] {
        if (const auto layer = weakLayer.lock()) layer->setAlpha(0.5);
    });
}

void DressRoomCreateView::viewWillDisapper(bool animated) {
    QYAnimationView::viewWillDisapper(animated);
    alphaView_->setHidden(true);
    // Gives up the field's focus, so text entry does not outlast the pop-up.
    resignFocus();
}

void DressRoomCreateView::resignFocus() {
    titleTF_->resignFirstResponder();
}

// Return just ends the editing; creating the room takes a press of the button.
bool DressRoomCreateView::textFieldShouldReturn(sys::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void DressRoomCreateView::onClickCreate() {
    const std::string title = titleTF_->text();
    if (title.empty()) {
        GlobalConfig::showAlertViewWithMessage(kEmptyNameMessage, 0);
        return;
    }
    // Started after the name check, so the early return leaves no spinner running. Both reply
    // handlers stop it while the pop-up still exists.
    if (const auto& indicator = refreshIndicator()) indicator->startAnimating();
    const sys::Dictionary params{{"token", UserCenter::currentUserAccessToken()}, {"title", title}};
    // The pop-up lives as long as its tab; a reply after it is gone does nothing.
    const ReplyScope<DressRoomCreateView> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kPost, 0, sys::Value(params), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto self = scope.owner()) self->created(reply);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = scope.owner();
            if (!self) return;
            if (const auto& indicator = self->refreshIndicator()) indicator->stopAnimating();
            // The typed name is kept, so the user can press create again.
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void DressRoomCreateView::created(const sys::Value& reply) {
    if (const auto& indicator = refreshIndicator()) indicator->stopAnimating();
    titleTF_->setText({});
    resignFocus();
    const auto data = reply["data"].asDictionary();
    // A reply whose data is not a dictionary still counts as a success and yields a room with
    // default fields.
    auto room = data ? BaseModel::modelWithDictionary<DressRoomModelItem>(*data)
                     : std::make_shared<DressRoomModelItem>();
    // Set here and not taken from the reply; with it, a cell showing a room without a photo offers
    // the add picture.
    room->setCanEdit(true);
    // The receiver gets the room before the pop-up closes; an unset block_ is skipped.
    if (block_) block_(room);
    viewShow(false, false);
}
