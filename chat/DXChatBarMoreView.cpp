/*
 * Lays out a row of tappable cells chosen by the signed-in user's gender and reports each tap to a
 * delegate. The cells are built once, after construction, from a list of entries that carry an
 * action name. A tap passes that name to perform, which calls the action method of that name, and
 * this calls the delegate if it still exists. The action methods are public, so they can also be
 * called without a tap.
 */
#include "chat/DXChatBarMoreView.h"

#include "account/UserCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

const sys::Color kLineColor = sys::Color::rgb255(197, 197, 197);

}  // namespace

DXChatBarMoreView::DXChatBarMoreView(sys::Rect frame, int type) : sys::View(frame), type_(type) {}

void DXChatBarMoreView::afterInit() {
    sys::View::afterInit();
    // Done here and not in the constructor because the setup takes a shared pointer to this view,
    // which needs a shared owner to exist already.
    setupSubviewsForType(type_);
}

// The order of the list is the order on screen, and each action must be a name that perform knows.
std::vector<DXChatBarMoreView::Entry> DXChatBarMoreView::entriesForGender(std::int64_t gender) {
    std::vector<Entry> entries{{"chatBar_photo", "照片", "photoAction"}};
    if (gender == 0) entries.push_back({"chatBar_fastReply", "快捷回复", "fastReplyAction"});
    if (gender == 1) entries.push_back({"chatBar_award", "红包", "sendAwardAction"});
    return entries;
}

void DXChatBarMoreView::setupSubviewsForType(int /*type*/) {
    setBackgroundColor(sys::Color::whiteColor());
    auto line = sys::View::make<sys::View>(sys::Rect{0, 0, frame().size.width, 0.5});
    line->setBackgroundColor(kLineColor);
    addSubview(line);

    entries_ = entriesForGender(UserCenter::currentUserGender());
    // The view owns its cells, they own the buttons, and the buttons hold the handlers; a strong
    // pointer in a handler would close that circle and keep the panel alive.
    const std::weak_ptr<DXChatBarMoreView> weakSelf = sys::sharedFrom(this);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        // Cells start at x = 0, 60, and so on, and half a point down, which leaves the top line
        // visible.
        auto cell = sys::View::make<sys::View>(
            sys::Rect{kCellSize * static_cast<double>(i), 0.5, kCellSize, kCellSize});
        cell->setBackgroundColor(sys::Color::whiteColor());
        cell->setAccessibilityIdentifier(entry.action);

        auto button = sys::View::make<sys::Button>(cell->bounds());
        // The action name is copied into the handler because the handler outlives this loop.
        button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                          [weakSelf, action = entry.action](sys::Control&) {
                              if (auto self = weakSelf.lock()) self->perform(action);
                          });
        cell->addSubview(button);

        auto image = sys::View::make<sys::ImageView>(sys::Image::named(entry.image));
        // Centred at (30, 24). This must come before the title is made, since the title starts at
        // the image's lower edge: an image 24 high spans 12 to 36, and its title 36 to 46.
        image->setCenter({kCellSize / 2, kCellSize / 2 - 6});
        cell->addSubview(image);

        auto title =
            sys::View::make<sys::Label>(sys::Rect{0, image->frame().maxY(), kCellSize, 10});
        title->setText(entry.title);
        title->setTextAlignment(sys::TextAlignment::Center);
        title->setFont(sys::Font::system(10));
        title->setTextColor(sys::Color::white(1.0 / 3));
        cell->addSubview(title);

        // The divider takes the panel's height, not the cell's.
        auto divider =
            sys::View::make<sys::View>(sys::Rect{kCellSize - 0.5, 0, 0.5, frame().size.height});
        divider->setBackgroundColor(kLineColor);
        cell->addSubview(divider);
        addSubview(cell);
    }
}

// A name that matches none of these does nothing.
void DXChatBarMoreView::perform(const std::string& action) {
    if (action == "photoAction") photoAction();
    if (action == "fastReplyAction") fastReplyAction();
    if (action == "sendAwardAction") sendAwardAction();
}

// The delegate is held weakly; the local shared pointer keeps it alive until the call returns. The
// other actions follow the same pattern.
void DXChatBarMoreView::photoAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewPhotoAction(*this);
}

void DXChatBarMoreView::fastReplyAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewFastReplyAction(*this);
}

void DXChatBarMoreView::sendAwardAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewSendAwardAction(*this);
}

void DXChatBarMoreView::takePicAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewTakePicAction(*this);
}

void DXChatBarMoreView::locationAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewLocationAction(*this);
}

void DXChatBarMoreView::takeAudioCallAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewAudioCallAction(*this);
}

void DXChatBarMoreView::takeVideoCallAction() {
    if (const auto delegate = delegate_.lock()) delegate->moreViewVideoCallAction(*this);
}
