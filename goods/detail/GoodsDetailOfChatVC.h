#pragma once

#include <memory>
#include <string>
#include <vector>

#include "goods/detail/GoodsDetailForMensVC.h"
#include "goods/detail/GoodsDetailOfChatRMDelegate.h"

class UserInfo;

// The man's review of the goods a goddess picked for him in a chat: the men's goods detail
// over exactly those goods; "确定" (in place of the back button) tells the chat which of them
// he likes ("NOTI_TOOLS_WRITE_FINISH" with tool "4", naming her in "uid") when anything
// changed, then leaves. "确定" and the liked-goods panel's goddess button pressed while a like
// or unlike is on its way (from this screen, the panel or the similar goods) answer once every
// one has been answered, with what the service took.
class GoodsDetailOfChatVC : public GoodsDetailForMensVC, public GoodsDetailOfChatRMDelegate {
public:
    static constexpr const char* kChatSource = "2";
    static constexpr const char* kLeaveUnseen = "不看下就走，女神会很失望哦!";

    GoodsDetailOfChatVC();

    // The picked goods' ids joined by ",".
    const std::string& gids() const { return gids_; }
    void setGids(std::string gids) { gids_ = std::move(gids); }
    const std::shared_ptr<UserInfo>& goddess() const { return goddess_; }
    void setGoddess(std::shared_ptr<UserInfo> goddess) { goddess_ = std::move(goddess); }
    // The goods source code; "2" (a pick in a chat) when empty.
    const std::string& sourceType() const { return sourceType_; }
    void setSourceType(std::string type) { sourceType_ = std::move(type); }
    const std::string& sourceID() const { return sourceID_; }
    void setSourceID(std::string id) { sourceID_ = std::move(id); }
    // Whether a like or unlike was confirmed on this screen.
    bool isChanged() const { return isChanged_; }

    void viewDidLoad() override;
    void setupData() override;
    std::string goodsSource() const override;
    std::string goodsSourceID() const override { return sourceID_; }
    std::shared_ptr<UserInfo> adviceGoddess() const override;

    void addGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) override;
    void removeGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) override;
    bool implementsIsShowFriendAdvice() const override { return true; }
    bool GoodsSelectViewIsShowFriendAdvice() override { return false; }
    void onClickGoddessAdvice() override;
    // The panel's goddess button: the liked goods go back to the chat.
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;
    void onClickConfirm();

protected:
    void likeAnswered() override;

private:
    // Tells the chat which goods he likes.
    void postAnswer(const std::vector<std::shared_ptr<GoodsItem>>& liked) const;

    std::string gids_;
    std::shared_ptr<UserInfo> goddess_;
    std::string sourceType_;
    std::string sourceID_;
    bool isChanged_ = false;
    // What was pressed while a like was on its way, done once none is (the last press wins).
    enum class Waiting { Nothing, Confirm, GoddessAdvice };
    Waiting waiting_ = Waiting::Nothing;
};
