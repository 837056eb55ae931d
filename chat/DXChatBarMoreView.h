#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

class DXChatBarMoreView;

// What the more panel's entries report. Every operation is optional.
class DXChatBarMoreViewDelegate {
public:
    virtual ~DXChatBarMoreViewDelegate() = default;
    virtual void moreViewPhotoAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewFastReplyAction(DXChatBarMoreView& moreView) { (void)moreView; }
    virtual void moreViewSendAwardAction(DXChatBarMoreView& moreView) { (void)moreView; }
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

protected:
    void afterInit() override;

private:
    void setupSubviewsForType(int type);
    void perform(const std::string& action);

    int type_;
    std::vector<Entry> entries_;
    std::weak_ptr<DXChatBarMoreViewDelegate> delegate_;
};
