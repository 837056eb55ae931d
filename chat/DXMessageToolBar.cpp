/*
 * Lays out the chat input row and resizes the bar around it, keeping the bottom edge still while
 * the keyboard, a panel or a longer text adds height. The backgrounds and the keyboard observer
 * exist from afterInit(); the controls and panels are built when the bar first gets a superview,
 * so code that uses them has to run after that. The bar's height is the row's height plus the room
 * below it: text changes move the first, panels and keyboard notifications the second. Both paths
 * compute a new frame from the old one and then report the height to the delegate. The selected
 * flags of the buttons, activityButtomView_ and the text field's focus together are the state that
 * mode() reads.
 */
#include "chat/DXMessageToolBar.h"

#include <algorithm>
#include <cmath>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/DXRecordView.h"
#include "chat/Emoji.h"
#include "chat/XHMessageTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr double kButtonSize = 30;
constexpr double kModeAnimationSeconds = 0.2;
const sys::Color kBorderGrey = sys::Color::white(0.8);

// Gives null when the image is not found, instead of calling resizable() on a null pointer.
sys::ImagePtr stretchedBackground() {
    const auto image = sys::Image::named("messageToolbarBg");
    return image ? image->resizable(sys::EdgeInsets{10, 0, 10, 0}) : nullptr;
}

// The text field and the hold-to-talk button take turns in the same place and look alike.
void styleAsInputField(sys::View& view) {
    view.setBackgroundColor(sys::Color::whiteColor());
    view.layer().borderColor = kBorderGrey;
    view.layer().borderWidth = 0.65;
    view.layer().cornerRadius = 6;
}

void animateModeChange(const std::function<void()>& changes) {
    sys::Animation::animate(kModeAnimationSeconds, 0, sys::AnimationOptionCurveEaseInOut, changes);
}

}  // namespace

// The minimum height is applied here as well as in setFrame(), because a base constructor does not
// reach this class's override. A frame 20 high starts as 50.
DXMessageToolBar::DXMessageToolBar(sys::Rect frame)
    : sys::View(sys::Rect{frame.origin.x, frame.origin.y, frame.size.width,
                          std::max(frame.size.height, kRowHeight)}) {}

DXMessageToolBar::~DXMessageToolBar() {
    // Matches the addObserver() call in afterInit(), which registers under the same pointer.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void DXMessageToolBar::afterInit() {
    sys::View::afterInit();
    backgroundImageView_ = sys::View::make<sys::ImageView>(bounds());
    backgroundImageView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                              sys::AutoresizingFlexibleHeight);
    backgroundImageView_->setBackgroundColor(sys::Color::clear());
    backgroundImageView_->setImage(stretchedBackground());
    addSubview(backgroundImageView_);

    // The row gets no autoresizing mask, so it keeps its height when the bar opens room below it.
    // Only willShowInputTextViewToHeight() resizes it here.
    toolbarView_ = sys::View::make<sys::View>(sys::Rect{0, 0, frame().size.width, kRowHeight});
    toolbarView_->setBackgroundColor(sys::Color::clear());
    toolbarBackgroundImageView_ = sys::View::make<sys::ImageView>(toolbarView_->bounds());
    toolbarBackgroundImageView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                                     sys::AutoresizingFlexibleHeight);
    toolbarBackgroundImageView_->setBackgroundColor(sys::Color::clear());
    toolbarView_->addSubview(toolbarBackgroundImageView_);
    addSubview(toolbarView_);

    // The observer holds the bar weakly. A strong pointer in the stored closure would keep the bar
    // alive, and the destructor that removes the observer would not run. This is set up here and
    // not in the constructor, where no shared pointer owns the bar yet.
    const std::weak_ptr<DXMessageToolBar> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(
        this, sys::kKeyboardWillChangeFrameNotification, [weakSelf](const sys::Notification& note) {
            if (auto self = weakSelf.lock()) self->keyboardWillChangeFrame(note);
        });
}

void DXMessageToolBar::setFrame(sys::Rect frame) {
    // Only the height is raised, the origin stays: {0, 0, 320, 20} becomes 320 by 50. Callers that
    // hold the bottom edge must therefore work out y from a height of at least kRowHeight.
    frame.size.height = std::max(frame.size.height, kRowHeight);
    sys::View::setFrame(frame);
}

void DXMessageToolBar::setMaxTextInputViewHeight(double height) {
    // Only the upper end is cut: 200 is stored as 150. A value under kMinTextHeight is stored as
    // it is and handled in willShowInputTextViewToHeight(). The field is not resized here; the new
    // limit counts from the next measurement.
    maxTextInputViewHeight_ = std::min(height, kMaxTextHeight);
}

void DXMessageToolBar::setBackgroundImage(sys::ImagePtr image) {
    backgroundImageView_->setImage(std::move(image));
}

void DXMessageToolBar::setToolbarBackgroundImage(sys::ImagePtr image) {
    toolbarBackgroundImageView_->setImage(std::move(image));
}

void DXMessageToolBar::willMoveToSuperview(sys::View* newSuperview) {
    sys::View::willMoveToSuperview(newSuperview);
    // A null superview means removal and builds nothing. built_ keeps the same controls, with
    // their text and state, when the bar is added again.
    if (newSuperview && !built_) setupSubviews();
}

void DXMessageToolBar::setupSubviews() {
    built_ = true;
    const double width = frame().size.width;
    // (50 - 30) / 2 = 10 points above and below each button.
    const double buttonY = (kRowHeight - kButtonSize) / 2;
    // The row grows when the text does. With a flexible top margin the buttons stay beside the
    // last line instead of moving with the top edge.
    const unsigned keepBottom = sys::AutoresizingFlexibleTopMargin;
    const unsigned keepBottomRight = keepBottom | sys::AutoresizingFlexibleLeftMargin;
    const std::weak_ptr<DXMessageToolBar> weakSelf = sys::sharedFrom(this);
    // Selected shows the keyboard image on each of the three, because a press on a selected button
    // leads back to typing. The tag picks the branch in buttonAction(), and the normal image's
    // name serves as the accessibility identifier too.
    const auto modeButton = [&](sys::Rect rect, std::int64_t tag, const char* image,
                                unsigned mask) {
        auto button = sys::View::make<sys::Button>(rect);
        button->setAutoresizingMask(mask);
        button->setImage(sys::Image::named(image));
        button->setImage(sys::Image::named(image), sys::ControlState::Highlighted);
        button->setImage(sys::Image::named("chatBar_keyboard"), sys::ControlState::Selected);
        button->setTag(tag);
        button->setAccessibilityIdentifier(image);
        button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& c) {
            if (auto self = weakSelf.lock()) self->buttonAction(static_cast<sys::Button&>(c));
        });
        return button;
    };
    styleChangeButton_ = modeButton({10, buttonY, kButtonSize, kButtonSize}, SwitchTag,
                                    "chatBar_record", keepBottom);
    faceButton_ = modeButton({width - 80, buttonY, kButtonSize, kButtonSize}, FaceTag,
                             "chatBar_face", keepBottomRight);
    moreButton_ = modeButton({width - 40, buttonY, kButtonSize, kButtonSize}, MoreTag,
                             "chatBar_more", keepBottomRight);

    // In a bar 320 wide the field starts at 40 + 10 = 50 and is 320 - 140 = 180 wide. It ends at
    // 230, 10 points before the face button at 240. Vertically 7 + 36 + 7 fills the 50-point row.
    const sys::Rect textFrame{styleChangeButton_->frame().maxX() + 10, 7, width - 90 - 50,
                              kMinTextHeight};
    inputTextView_ = sys::View::make<XHMessageTextView>(textFrame);
    // This mask is what makes the field taller: willShowInputTextViewToHeight() resizes only the
    // bar and the row, and the field follows the row.
    inputTextView_->setAutoresizingMask(sys::AutoresizingFlexibleHeight);
    inputTextView_->setScrollEnabled(true);
    inputTextView_->setReturnKeyType(sys::ReturnKeyType::Send);
    // Keeps the send key off while the field is empty. sendCurrentText() has no check for empty
    // text of its own.
    inputTextView_->setEnablesReturnKeyAutomatically(true);
    inputTextView_->setPlaceHolder(std::string("回复"));
    inputTextView_->setDelegate(weakSelf);
    styleAsInputField(*inputTextView_);
    inputTextView_->setAccessibilityIdentifier("chatInputTextView");
    // The starting point for later differences: the row grows or shrinks by the new height minus
    // this one.
    previousTextViewContentHeight_ = getTextViewContentH();

    // Shares the text field's frame exactly, so switching modes only swaps which of the two is
    // hidden.
    recordButton_ = sys::View::make<sys::Button>(textFrame);
    recordButton_->titleLabel()->setFont(sys::Font::system(14));
    recordButton_->setTitleColor(sys::Color::white(1.0 / 3));
    styleAsInputField(*recordButton_);
    recordButton_->setTitle(std::string(kRecordTitle));
    recordButton_->setTitle(std::string(kReleaseTitle), sys::ControlState::Highlighted);
    recordButton_->setHidden(true);
    recordButton_->setAccessibilityIdentifier("chatRecordButton");
    bindRecordButton();

    toolbarView_->addSubview(styleChangeButton_);
    toolbarView_->addSubview(moreButton_);
    toolbarView_->addSubview(faceButton_);
    toolbarView_->addSubview(inputTextView_);
    toolbarView_->addSubview(recordButton_);

    // The panels are only created here. willShowBottomView() adds one to the bar when it is opened
    // and sets its y position then.
    if (!moreView_) {
        moreView_ = sys::View::make<DXChatBarMoreView>(
            sys::Rect{0, kRowHeight, width, kMorePanelHeight}, 1);
        moreView_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
        moreView_->setDelegate(weakSelf);
    }
    if (!faceView_) {
        faceView_ = sys::View::make<DXFaceView>(sys::Rect{0, kRowHeight, width, kFacePanelHeight});
        faceView_->setBackgroundColor(sys::Color::whiteColor());
        faceView_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
        faceView_->setDelegate(weakSelf);
    }
    // The bar does not add this overlay to a view. The delegate receives it with the record
    // reports, and the bar takes it off the screen when the press ends.
    if (!recordView_) recordView_ = sys::View::make<DXRecordView>(sys::Rect{90, 130, 140, 140});
}

void DXMessageToolBar::bindRecordButton() {
    const std::weak_ptr<DXMessageToolBar> weakSelf = sys::sharedFrom(this);
    // Each handler is a member pointer called through the weak pointer, so an event that comes
    // after the bar is gone does nothing.
    const auto bind = [&](sys::ControlEvent event, void (DXMessageToolBar::*handler)()) {
        recordButton_->addTarget(weakSelf, event, [weakSelf, handler](sys::Control&) {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        });
    };
    bind(sys::ControlEvent::TouchDown, &DXMessageToolBar::recordButtonTouchDown);
    bind(sys::ControlEvent::TouchDragExit, &DXMessageToolBar::recordDragOutside);
    bind(sys::ControlEvent::TouchDragEnter, &DXMessageToolBar::recordDragInside);
    bind(sys::ControlEvent::TouchUpInside, &DXMessageToolBar::recordButtonTouchUpInside);
    bind(sys::ControlEvent::TouchUpOutside, &DXMessageToolBar::recordButtonTouchUpOutside);
    // A press the window ends without a lift (a second touch, a start-over) sends nothing.
    bind(sys::ControlEvent::TouchCancel, &DXMessageToolBar::recordButtonTouchUpOutside);
}

DXMessageToolBar::Mode DXMessageToolBar::mode() const {
    // The mode is worked out from the controls on each call, not stored, and the order decides:
    // the voice switch wins over a panel, a panel over focus. The null checks let it be called
    // before setupSubviews(), when the answer is TextIdle.
    if (styleChangeButton_ && styleChangeButton_->isSelected()) return Mode::Voice;
    if (activityButtomView_ && activityButtomView_ == faceView_) return Mode::EmojiPanel;
    if (activityButtomView_ && activityButtomView_ == moreView_) return Mode::MorePanel;
    if (inputTextView_ && inputTextView_->isFirstResponder()) return Mode::Typing;
    return Mode::TextIdle;
}

// ---- Mode buttons.

void DXMessageToolBar::buttonAction(sys::Button& button) {
    // The flag is flipped first, so selected is the state after the press: true means the button's
    // mode is being entered, false that it is being left.
    button.setSelected(!button.isSelected());
    const bool selected = button.isSelected();
    switch (button.tag()) {
        case SwitchTag: {
            if (selected) {
                faceButton_->setSelected(false);
                moreButton_->setSelected(false);
                // With the keyboard up there is no panel to remove, but this call still closes the
                // room below the row.
                willShowBottomView(nullptr);
                // Emptying the text brings the row back to one line, which fits the record button:
                // it has no flexible height and stays 36 high.
                clearText();
                inputTextView_->resignFirstResponder();
            } else {
                // Getting focus runs textViewShouldBeginEditing(), and the keyboard's notification
                // then makes the room below the row.
                inputTextView_->becomeFirstResponder();
            }
            animateModeChange([this, selected] {
                recordButton_->setHidden(!selected);
                inputTextView_->setHidden(selected);
            });
            // Reported for the switch only. Leaving voice mode through the face or more button
            // does not call it.
            if (const auto d = delegate()) d->didStyleChangeToRecord(selected);
            break;
        }
        case FaceTag:
        case MoreTag: {
            const bool face = button.tag() == FaceTag;
            if (selected) {
                (face ? moreButton_ : faceButton_)->setSelected(false);
                // In voice mode the keyboard is already down, so clearing the switch is enough.
                // Otherwise the keyboard has to go before the panel opens: its notification sets
                // the room below to 0, and after the panel it would close the bar over it.
                if (styleChangeButton_->isSelected()) {
                    styleChangeButton_->setSelected(false);
                } else {
                    inputTextView_->resignFirstResponder();
                }
                // With a one-line row the bar becomes 50 + 200 = 250 high for the emoji panel and
                // 50 + 60 = 110 for the more panel.
                willShowBottomView(face ? sys::ViewPtr(faceView_) : sys::ViewPtr(moreView_));
                animateModeChange([this] {
                    recordButton_->setHidden(true);
                    inputTextView_->setHidden(false);
                });
            } else if (face) {
                if (!styleChangeButton_->isSelected()) {
                    // The panel is not removed here. The keyboard's coming up leads to
                    // willShowKeyboardFromFrame(), which takes it away.
                    inputTextView_->becomeFirstResponder();
                } else {
                    willShowBottomView(nullptr);
                }
            } else {
                styleChangeButton_->setSelected(false);
                inputTextView_->becomeFirstResponder();
            }
            break;
        }
        default:
            break;
    }
}

bool DXMessageToolBar::endEditing(bool force) {
    const bool result = sys::View::endEditing(force);
    // The voice switch is left alone, so a bar in voice mode stays there. The null checks cover a
    // call before the controls are built.
    if (faceButton_) faceButton_->setSelected(false);
    if (moreButton_) moreButton_->setSelected(false);
    willShowBottomView(nullptr);
    return result;
}

// ---- Room below the row.

void DXMessageToolBar::willShowBottomView(const sys::ViewPtr& bottomView) {
    // Returns only when the panel asked for is already up. Null with no panel goes on, because the
    // keyboard's room may still have to be closed.
    if (activityButtomView_ && bottomView == activityButtomView_) return;
    // The bar is resized before the new panel goes in. A panel already inside would be pushed down
    // by the growth through its flexible top margin.
    willShowBottomHeight(bottomView ? bottomView->frame().size.height : 0);
    if (bottomView) {
        sys::Rect rect = bottomView->frame();
        // The row may have grown with the text, so the y given at creation can be out of date.
        rect.origin.y = toolbarView_->frame().maxY();
        bottomView->setFrame(rect);
        addSubview(bottomView);
    }
    // The check at the top guarantees that this is not the panel just added.
    if (activityButtomView_) activityButtomView_->removeFromSuperview();
    activityButtomView_ = bottomView;
}

void DXMessageToolBar::willShowBottomHeight(double bottomHeight) {
    const sys::Rect from = frame();
    const double toHeight = toolbarView_->frame().size.height + bottomHeight;
    // Without this check a bar that is already closed would report its unchanged height again. It
    // covers height 0 only.
    if (bottomHeight == 0 && from.size.height == toolbarView_->frame().size.height) return;
    isShowButtomView_ = bottomHeight != 0;
    // The bottom edge is kept. From y 518 and height 50, maxY is 568; 200 points of room make the
    // height 250 and y 318. The report has to follow, as it reads the new frame.
    setFrame({from.origin.x, from.maxY() - toHeight, from.size.width, toHeight});
    reportHeight();
}

void DXMessageToolBar::reportHeight() {
    if (const auto d = delegate()) d->didChangeFrameToHeight(frame().size.height);
}

void DXMessageToolBar::keyboardWillChangeFrame(const sys::Notification& notification) {
    const sys::Value& info = notification.userInfo;
    const sys::Rect end = sys::Keyboard::rectFromValue(info[sys::kKeyboardFrameEndUserInfoKey]);
    const sys::Rect begin = sys::Keyboard::rectFromValue(info[sys::kKeyboardFrameBeginUserInfoKey]);
    const double duration = info[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
    const auto curve = static_cast<unsigned>(info[sys::kKeyboardAnimationCurveUserInfoKey].asInt());
    // Animation options carry the curve from bit 16 up, so the shift lets the bar move with the
    // keyboard's own curve. Starting from the current state avoids a jump when one keyboard change
    // interrupts another.
    sys::Animation::animate(duration, 0, (curve << 16) | sys::AnimationOptionBeginFromCurrentState,
                            [this, begin, end] { willShowKeyboardFromFrame(begin, end); });
}

void DXMessageToolBar::willShowKeyboardFromFrame(sys::Rect beginFrame, sys::Rect toFrame) {
    const double screenHeight = sys::Screen::main().bounds().size.height;
    // A keyboard that starts at the screen's bottom edge is coming up, one that ends there is
    // going down, and anything else is a change of size or place while it is shown.
    if (beginFrame.origin.y == screenHeight) {
        willShowBottomHeight(toFrame.size.height);
        // The panel is taken off directly. willShowBottomView(nullptr) would set the room to 0 and
        // undo the height just made for the keyboard.
        if (activityButtomView_) activityButtomView_->removeFromSuperview();
        activityButtomView_ = nullptr;
    } else if (toFrame.origin.y == screenHeight) {
        willShowBottomHeight(0);
    } else {
        willShowBottomHeight(toFrame.size.height);
    }
}

// ---- The text field.

double DXMessageToolBar::getTextViewContentH() const {
    const sys::Size fits = inputTextView_->sizeThatFits(inputTextView_->frame().size);
    // Going through float drops tiny errors before rounding up: 36.0000000001 gives 36, where ceil
    // on the double would give 37.
    return std::ceil(static_cast<float>(fits.height));
}

void DXMessageToolBar::willShowInputTextViewToHeight(double toHeight) {
    // std::clamp needs its upper bound to be no less than the lower one, hence the inner max: a
    // limit of 20 gives the range 36 to 36.
    toHeight =
        std::clamp(toHeight, kMinTextHeight, std::max(kMinTextHeight, maxTextInputViewHeight_));
    if (toHeight == previousTextViewContentHeight_) return;
    // Bar and row change by the same amount, and the bar's y moves the other way. From 36 to 80
    // the change is 44: a bar at y 518, height 50 goes to y 474, height 94, and the row becomes 94
    // too. A panel below moves down with the bar's bottom edge.
    const double change = toHeight - previousTextViewContentHeight_;
    sys::Rect rect = frame();
    rect.size.height += change;
    rect.origin.y -= change;
    setFrame(rect);
    sys::Rect row = toolbarView_->frame();
    row.size.height += change;
    toolbarView_->setFrame(row);
    // Must be stored with every applied change, or the next difference would be counted twice.
    previousTextViewContentHeight_ = toHeight;
    reportHeight();
}

void DXMessageToolBar::clearText() {
    inputTextView_->setText("");
    willShowInputTextViewToHeight(getTextViewContentH());
}

void DXMessageToolBar::sendCurrentText() {
    const auto d = delegate();
    // Checked before anything is touched, so a delegate that takes no texts leaves the field as it
    // was.
    if (!d || !d->implementsDidSendText()) return;
    const std::string text = inputTextView_->text();
    // Said before sending, with the text still there to shorten: the service would refuse it.
    const std::string sent = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
    // The limit is in bytes and is tested on the converted text, while the delegate below is given
    // the text as typed.
    if (sys::XmppPacketCodec::textBytes(sent) > sys::XmppPacketCodec::kMaxTextBytes) {
        GlobalConfig::showAlertViewWithMessage(kTextTooLongToast, 0);
        return;
    }
    // The field is cleared after the call, so it still shows the text while the delegate handles
    // it.
    d->didSendText(text);
    clearText();
}

bool DXMessageToolBar::textViewShouldBeginEditing(sys::TextView& /*textView*/) {
    if (const auto d = delegate()) d->inputTextViewWillBeginEditing(*inputTextView_);
    // Done here so that the flags are right however editing starts, by a tap on the field or
    // through a button.
    faceButton_->setSelected(false);
    styleChangeButton_->setSelected(false);
    moreButton_->setSelected(false);
    return true;
}

void DXMessageToolBar::textViewDidBeginEditing(sys::TextView& /*textView*/) {
    if (const auto d = delegate()) d->inputTextViewDidBeginEditing(*inputTextView_);
}

void DXMessageToolBar::textViewDidEndEditing(sys::TextView& textView) {
    textView.resignFirstResponder();
}

bool DXMessageToolBar::textViewShouldChangeTextInRange(sys::TextView& /*textView*/,
                                                       sys::TextRange /*range*/,
                                                       const std::string& replacement) {
    // The return key arrives as a lone line break; refusing it keeps the break out of the text
    // even when nothing was sent. A longer replacement that merely contains line breaks is let
    // through.
    if (replacement != "\n") return true;
    sendCurrentText();
    return false;
}

void DXMessageToolBar::textViewDidChange(sys::TextView& /*textView*/) {
    willShowInputTextViewToHeight(getTextViewContentH());
}

// ---- The emoji panel.

void DXMessageToolBar::selectedFacialView(const std::optional<std::string>& string, bool isDelete) {
    // The emoji goes to the end of the text, not to the cursor. Anything but a non-empty string
    // with isDelete false takes the delete branch.
    std::string text = inputTextView_->text();
    if (!isDelete && string && !string->empty()) {
        text += *string;
    } else {
        // The last whole character goes, an emoji with its modifiers included: never a part
        // of one, which would leave a broken text behind.
        text.resize(text.size() - Emoji::lastCharacterLength(text));
    }
    inputTextView_->setText(std::move(text));
    willShowInputTextViewToHeight(getTextViewContentH());
}

void DXMessageToolBar::sendFace() {
    // The panel's send key is not tied to the field's own return key, so empty text has to be
    // stopped here.
    if (inputTextView_->text().empty()) return;
    sendCurrentText();
}

// ---- The more panel.

void DXMessageToolBar::moreViewPhotoAction(DXChatBarMoreView& /*moreView*/) {
    if (const auto d = delegate()) d->didClickPhotoAction();
}

void DXMessageToolBar::moreViewFastReplyAction(DXChatBarMoreView& /*moreView*/) {
    if (const auto d = delegate()) d->didClickFastReplyAction();
}

void DXMessageToolBar::moreViewSendAwardAction(DXChatBarMoreView& /*moreView*/) {
    if (const auto d = delegate()) d->didClickSendAwardAction();
}

// ---- Hold to talk.

void DXMessageToolBar::recordButtonTouchDown() {
    // The overlay handles the event first, so the delegate receives it already updated. The drag
    // and finish handlers keep the same order.
    recordView_->recordButtonTouchDown();
    if (const auto d = delegate()) d->didStartRecordingVoiceAction(*recordView_);
}

void DXMessageToolBar::recordDragOutside() {
    recordView_->recordButtonDragOutside();
    if (const auto d = delegate()) d->didDragOutsideAction(*recordView_);
}

void DXMessageToolBar::recordDragInside() {
    recordView_->recordButtonDragInside();
    if (const auto d = delegate()) d->didDragInsideAction(*recordView_);
}

void DXMessageToolBar::recordButtonTouchUpInside() {
    recordView_->recordButtonTouchUpInside();
    if (const auto d = delegate()) d->didFinishRecoingVoiceAction(*recordView_);
    recordView_->removeFromSuperview();
}

void DXMessageToolBar::recordButtonTouchUpOutside() {
    // Here the delegate is told first, before the overlay handles the release. Lifting outside the
    // button and a cancelled touch both end here.
    if (const auto d = delegate()) d->didCancelRecordingVoiceAction(*recordView_);
    recordView_->recordButtonTouchUpOutside();
    recordView_->removeFromSuperview();
}

void DXMessageToolBar::cancelTouchRecord() {
    // This can be called before the bar has had a superview, when there is no overlay yet.
    if (!recordView_) return;
    recordView_->recordButtonTouchUpOutside();
    recordView_->removeFromSuperview();
}
