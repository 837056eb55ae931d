#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
}
class GoodsShoppingCart;
class UserInfo;

// The man's review of the goods a goddess picked for him in the chat: he marks the ones he
// likes and confirms; the liked goods go back into the chat with her as his answer
// ("NOTI_TOOLS_WRITE_FINISH" with tool "4", naming her in "uid"). With a cart, the liked goods
// go into the cart instead and the confirm submits it: its delegate answers.
class GoodsDetailOfChatVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "她帮你挑的衣服";
    static constexpr const char* kNothingLiked = "至少喜欢一件衣服才能求建议哦";

    // The picked goods' ids joined by ",".
    const std::string& gids() const { return gids_; }
    void setGids(std::string gids) { gids_ = std::move(gids); }
    const std::shared_ptr<UserInfo>& goddess() const { return goddess_; }
    void setGoddess(std::shared_ptr<UserInfo> goddess) { goddess_ = std::move(goddess); }
    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    // Where the goods come from: "7" an omnibus (with its id as sourceID); "2" when unset.
    const std::string& sourceType() const { return sourceType_; }
    void setSourceType(std::string type) { sourceType_ = std::move(type); }
    const std::string& sourceID() const { return sourceID_; }
    void setSourceID(std::string id) { sourceID_ = std::move(id); }

    void viewDidLoad() override;
    void initializeView() override;

    // The picked ids in order, empty parts left out.
    std::vector<std::string> pickedGids() const;
    // Marks or unmarks a goods as liked.
    void toggleLike(const std::string& gid);
    const std::set<std::string>& likedGids() const { return liked_; }
    // Sends the liked goods as the answer and leaves; nothing liked: a toast.
    void onClickConfirm();

private:
    std::string gids_;
    std::shared_ptr<UserInfo> goddess_;
    std::shared_ptr<GoodsShoppingCart> cart_;
    std::string sourceType_ = "2";
    std::string sourceID_;
    std::set<std::string> liked_;
    std::vector<std::shared_ptr<sys::Button>> likeButtons_;
};
