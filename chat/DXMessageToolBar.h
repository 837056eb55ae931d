#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/DXChatBarMoreView.h"
#include "chat/DXFaceView.h"
#include "chat/DXMessageToolBarDelegate.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/View.h"

namespace sys {
class Button;
class ImageView;
struct Notification;
}  // namespace sys

class DXRecordView;
class XHMessageTextView;

// The chat's input bar: a 50-point row with the voice/keyboard switch, the growing text field
// (or the hold-to-talk button in voice mode), the face and more buttons, and below it room for
// the keyboard, the emoji panel or the more panel. It tells its delegate every change of its
// height, so that the chat can fit the message list above it.
class DXMessageToolBar : public sys::View,
                         public sys::TextViewDelegate,
                         public DXFaceDelegate,
                         public DXChatBarMoreViewDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kMinTextHeight = 36;
    static constexpr double kMaxTextHeight = 150;
    static constexpr double kFacePanelHeight = 200;
    static constexpr double kMorePanelHeight = 60;
    static constexpr const char* kRecordTitle = "按下录音";
    static constexpr const char* kReleaseTitle = "松开发送";
    // Shown instead of sending a text longer than a message can carry (the text stays).
    static constexpr const char* kTextTooLongToast = "消息太长，请分几条发送";

    enum Tag : std::int64_t { SwitchTag = 0, FaceTag = 1, MoreTag = 2 };
    // What occupies the bar, for the chat and for tests.
    enum class Mode { TextIdle, Typing, Voice, EmojiPanel, MorePanel };

    explicit DXMessageToolBar(sys::Rect frame);
    ~DXMessageToolBar() override;

    static double defaultHeight() { return kRowHeight; }

    // The bar is never lower than its row.
    void setFrame(sys::Rect frame) override;

    std::shared_ptr<DXMessageToolBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DXMessageToolBarDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    double maxTextInputViewHeight() const { return maxTextInputViewHeight_; }
    void setMaxTextInputViewHeight(double height);
    void setBackgroundImage(sys::ImagePtr image);
    void setToolbarBackgroundImage(sys::ImagePtr image);

    // Ends editing, deselects the face and more buttons and takes the shown panel away.
    bool endEditing(bool force);
    bool resignFocus() { return endEditing(true); }
    // Stops the overlay's level timer and takes it off the screen; the delegate is not told.
    void cancelTouchRecord();

    Mode mode() const;
    bool isShowButtomView() const { return isShowButtomView_; }
    const sys::ViewPtr& activityButtomView() const { return activityButtomView_; }
    const std::shared_ptr<sys::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<sys::Button>& styleChangeButton() const { return styleChangeButton_; }
    const std::shared_ptr<sys::Button>& faceButton() const { return faceButton_; }
    const std::shared_ptr<sys::Button>& moreButton() const { return moreButton_; }
    const std::shared_ptr<sys::Button>& recordButton() const { return recordButton_; }
    const std::shared_ptr<XHMessageTextView>& inputTextView() const { return inputTextView_; }
    const std::shared_ptr<DXFaceView>& faceView() const { return faceView_; }
    const std::shared_ptr<DXChatBarMoreView>& moreView() const { return moreView_; }
    const std::shared_ptr<DXRecordView>& recordView() const { return recordView_; }

    // A press on the switch, face or more button (by tag).
    void buttonAction(sys::Button& button);

    // The emoji panel's reports.
    void selectedFacialView(const std::optional<std::string>& string, bool isDelete) override;
    void sendFace() override;
    // The more panel's reports, passed on to the delegate.
    void moreViewPhotoAction(DXChatBarMoreView& moreView) override;
    void moreViewFastReplyAction(DXChatBarMoreView& moreView) override;
    void moreViewSendAwardAction(DXChatBarMoreView& moreView) override;

    // The text field's delegate.
    bool textViewShouldBeginEditing(sys::TextView& textView) override;
    void textViewDidBeginEditing(sys::TextView& textView) override;
    void textViewDidEndEditing(sys::TextView& textView) override;
    bool textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(sys::TextView& textView) override;

    void willMoveToSuperview(sys::View* newSuperview) override;

protected:
    void afterInit() override;

private:
    void setupSubviews();
    void bindRecordButton();
    void keyboardWillChangeFrame(const sys::Notification& notification);
    void willShowKeyboardFromFrame(sys::Rect beginFrame, sys::Rect toFrame);
    void willShowBottomView(const sys::ViewPtr& bottomView);
    void willShowBottomHeight(double bottomHeight);
    double getTextViewContentH() const;
    void willShowInputTextViewToHeight(double toHeight);
    void clearText();
    void sendCurrentText();
    void reportHeight();
    // The record button's events.
    void recordButtonTouchDown();
    void recordDragOutside();
    void recordDragInside();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();

    std::weak_ptr<DXMessageToolBarDelegate> delegate_;
    std::shared_ptr<sys::ImageView> backgroundImageView_;
    std::shared_ptr<sys::View> toolbarView_;
    std::shared_ptr<sys::ImageView> toolbarBackgroundImageView_;
    std::shared_ptr<sys::Button> styleChangeButton_;
    std::shared_ptr<sys::Button> faceButton_;
    std::shared_ptr<sys::Button> moreButton_;
    std::shared_ptr<sys::Button> recordButton_;
    std::shared_ptr<XHMessageTextView> inputTextView_;
    std::shared_ptr<DXFaceView> faceView_;
    std::shared_ptr<DXChatBarMoreView> moreView_;
    std::shared_ptr<DXRecordView> recordView_;
    sys::ViewPtr activityButtomView_;
    bool isShowButtomView_ = false;
    double maxTextInputViewHeight_ = kMaxTextHeight;
    double previousTextViewContentHeight_ = 0;
    bool built_ = false;
};
