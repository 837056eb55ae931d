#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class Button;
}

class DXChatBarMoreView;

// What the more panel's entries report. Every operation is optional.
class DXChatBarMoreViewDelegate {
public:
    virtual ~DXChatBarMoreViewDelegate() = default;
    virtual void moreViewPhotoAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewFastReplyAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewSendAwardAction(DXChatBarMoreView& moreView) { (void)moreView; }
    // Entries the panel does not offer (see DXChatBarMoreView::takePicAction).
    virtual void moreViewTakePicAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewLocationAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewAudioCallAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewVideoCallAction(DXChatBarMoreView& moreView) { (void)moreView; }
};

// The more panel below the input bar's row: photo for everyone, then fast replies for a
// goddess or red packets for a man, one 60-point cell each from the left. Its entries are
// those of the user signed in when it was made.
class DXChatBarMoreView : public sys::View {
public:
    static constexpr double kCellSize = 60;

    struct Entry {
        std::string image;
        std::string title;
        std::string action;
    };

    DXChatBarMoreView(sys::Rect frame, int type);

    std::shared_ptr<DXChatBarMoreViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DXChatBarMoreViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The entries for the signed-in user's gender (0 goddess, 1 man, anything else: photo only).
    static std::vector<Entry> entriesForGender(std::int64_t gender);
    const std::vector<Entry>& entries() const { return entries_; }

    void photoAction();
    void fastReplyAction();
    void sendAwardAction();
    // Actions of entries the panel does not show (camera, place, calls): no entry is bound to
    // them; each reaches the delegate as the others do.
    void takePicAction();
    void locationAction();
    void takeAudioCallAction();
    void takeVideoCallAction();

    // One button per kind of entry; the entries are built from entriesForGender instead, so
    // these stay empty.
    const std::shared_ptr<sys::Button>& photoButton() const { return photoButton_; }
    const std::shared_ptr<sys::Button>& takePicButton() const { return takePicButton_; }
    const std::shared_ptr<sys::Button>& locationButton() const { return locationButton_; }
    const std::shared_ptr<sys::Button>& videoButton() const { return videoButton_; }
    const std::shared_ptr<sys::Button>& audioCallButton() const { return audioCallButton_; }
    const std::shared_ptr<sys::Button>& videoCallButton() const { return videoCallButton_; }
    const std::shared_ptr<sys::Button>& sendAwardButton() const { return sendAwardButton_; }
    const std::shared_ptr<sys::Button>& fastReplyButton() const { return fastReplyButton_; }

protected:
    void afterInit() override;

private:
    void setupSubviewsForType(int type);
    void perform(const std::string& action);

    int type_;
    std::vector<Entry> entries_;
    std::weak_ptr<DXChatBarMoreViewDelegate> delegate_;
    std::shared_ptr<sys::Button> photoButton_;
    std::shared_ptr<sys::Button> takePicButton_;
    std::shared_ptr<sys::Button> locationButton_;
    std::shared_ptr<sys::Button> videoButton_;
    std::shared_ptr<sys::Button> audioCallButton_;
    std::shared_ptr<sys::Button> videoCallButton_;
    std::shared_ptr<sys::Button> sendAwardButton_;
    std::shared_ptr<sys::Button> fastReplyButton_;
};
