#pragma once

#include "feeds/RankCell.h"

class UserInfo;

// The first goddess of the rank list, the full width of the screen: her photo, nickname,
// signature and tags, and for a man the personal-tailor button that starts a chat with her.
class RankLargeCell : public RankCell {
public:
    static constexpr const char* kChatTitle = "私人\n订制";
    static constexpr const char* kNicknameImage = "bg_nickname";

    explicit RankLargeCell(sys::Rect frame = {{0, 0}, cellSize()});
    static sys::Size cellSize();

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // A man's tap: the chat gate, then the chat and a follow.
    void onClickChat();
    void requestForFollow(const UserInfo& user);

    const std::shared_ptr<sys::Button>& chatButton() const { return chatButton_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::Button> chatButton_;
};
