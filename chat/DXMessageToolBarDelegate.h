#pragma once

#include <string>

class DXRecordView;
class XHMessageTextView;

// What the chat input bar reports. Every operation is optional; implementsDidSendText() says
// whether the delegate takes texts at all (without it the send key leaves the text in place).
class DXMessageToolBarDelegate {
public:
    virtual ~DXMessageToolBarDelegate() = default;

    virtual void didChangeFrameToHeight(double toHeight) { (void)toHeight; }
    virtual void didStyleChangeToRecord(bool changedToRecord) { (void)changedToRecord; }
    virtual void inputTextViewDidBeginEditing(XHMessageTextView& messageInputTextView) {
        (void)messageInputTextView;
    }
    virtual void inputTextViewWillBeginEditing(XHMessageTextView& messageInputTextView) {
        (void)messageInputTextView;
    }
    virtual bool implementsDidSendText() const { return false; }
    virtual void didSendText(const std::string& text) { (void)text; }
    // Never sent: the emoji panel's send key sends the text field's text (didSendText).
    virtual void didSendFace(const std::string& text) { (void)text; }
    virtual void didStartRecordingVoiceAction(DXRecordView& recordView) { (void)recordView; }
    virtual void didCancelRecordingVoiceAction(DXRecordView& recordView) { (void)recordView; }
    virtual void didFinishRecoingVoiceAction(DXRecordView& recordView) { (void)recordView; }
    virtual void didDragOutsideAction(DXRecordView& recordView) { (void)recordView; }
    virtual void didDragInsideAction(DXRecordView& recordView) { (void)recordView; }
    virtual void didClickPhotoAction() {}
    virtual void didClickFastReplyAction() {}
    virtual void didClickSendAwardAction() {}
};
