/*
 * Words the picks sentence, tells liked goods from picks and opens the screen behind a goods row.
 * The cell template calls isLikedGoods on each load and picksText only for picks; openGoods runs
 * on a tap and reads the goods list from the message again. The signed-in user's gender, not the
 * kind of row, selects the screen.
 */
#include "chat/SmsGoodsCell.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatToolCode.h"
#include "chat/MessageExt.h"
#include "goods/detail/GoodsDetailOfChatVC.h"
#include "homes/MensFavouriteListVC.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TextRange.h"
#include "summon/RootNavigation.h"

namespace {

// One more than the number of commas: "12,15,20" gives 3. An empty list still counts as 1, and
// empty parts are counted too.
std::size_t partCount(const std::string& goods) {
    std::size_t parts = 1;
    for (const char c : goods) parts += c == ',' ? 1 : 0;
    return parts;
}

}  // namespace

sys::AttributedString SmsGoodsCellBase::picksText(const std::string& goods) {
    const std::string number = std::to_string(partCount(goods));
    const std::string text = std::string(kPicksPrefix) + number + kPicksSuffix;
    sys::AttributedString attributed(text, sys::Font::boldSystem(12), sys::Color::whiteColor());
    const std::size_t at = text.find(number);
    if (at != std::string::npos) {
        // The range is in UTF-16 units while `at` is a byte offset. The prefix is 7 characters but
        // 21 bytes in UTF-8, so the digits start at 7; using `at` directly would style the wrong
        // place.
        attributed.setFont(
            sys::Font::boldSystem(20),
            {sys::TextRange::utf16Length(text.substr(0, at)), sys::TextRange::utf16Length(number)});
    }
    return attributed;
}

bool SmsGoodsCellBase::isLikedGoods(const MessageModel& item) {
    const sys::Value ext = item.message ? MessageExt::trustedExt(*item.message) : sys::Value();
    return MessageExt::stringForKey(ext, MessageExt::kFinish) == toString(ChatToolCode::LikedGoods);
}

void SmsGoodsCellBase::openGoods(const MessageModel& item) {
    if (!item.message) return;
    const std::string other = MessageExt::otherUserID(*item.message);
    const std::string goods =
        MessageExt::stringForKey(MessageExt::trustedExt(*item.message), MessageExt::kGoods);
    std::shared_ptr<sys::ViewController> screen;
    if (UserCenter::currentUserGender() == 1) {
        auto review = sys::ViewController::make<GoodsDetailOfChatVC>();
        review->setGids(goods);
        // Only the user id is filled in on this goddess.
        auto goddess = std::make_shared<UserInfo>();
        goddess->setUserID(other);
        review->setGoddess(goddess);
        screen = review;
    } else {
        auto list = sys::ViewController::make<MensFavouriteListVC>();
        list->setUid(other);
        list->setGidlist(goods);
        screen = list;
    }
    if (const auto navigator = appRootNavigator()) navigator->pushViewController(screen, true);
}
