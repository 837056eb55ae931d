/*
 * Draws the full-width cell of the rank list and adds a round chat button to the parts it shares
 * with RankCell. A tap goes through the chat permission request, and only its callback opens the
 * chat and sends the follow request. The cell builds its views without RankCell's own setup, so it
 * has no signature symbol.
 */
#include "feeds/RankLargeCell.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "shell/QYStatisticManager.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/StarModel.h"

SYS_REGISTER_CLASS(RankLargeCell, TNCollectionViewCell);

namespace {

constexpr std::int64_t kManGender = 1;
// The chat gate's reason: a chat from the rank list.
constexpr const char* kRankChatPermission = "2";

}  // namespace

RankLargeCell::RankLargeCell(sys::Rect frame) : RankCell(frame) {}

sys::Size RankLargeCell::cellSize() {
    const double width = sys::Screen::main().bounds().width();
    return {width, width};
}

void RankLargeCell::afterInit() {
    // Calls the base of RankCell on purpose: RankCell::afterInit would build the common views a
    // second time and add the small cell's symbol. symbolIV_ therefore stays null here and must
    // not be used.
    TNCollectionViewCell::afterInit();
    buildCommon(28);
    const double width = frame().width();
    // Leaves 14 points to the right and bottom edges: in a cell 320 wide the button spans 246 to
    // 306. The corner radius of 30, half its side, makes it a circle.
    chatButton_ =
        std::make_shared<sys::Button>(sys::Rect{width - 74, frame().height() - 74, 60, 60});
    chatButton_->setTitle(kChatTitle, sys::ControlState::Normal);
    chatButton_->setTitle(kChatTitle, sys::ControlState::Highlighted);
    chatButton_->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
    chatButton_->setBackgroundColor(sys::Color::rgb255(0xFF, 0x64, 0xA5));
    chatButton_->layer().cornerRadius = 30;
    chatButton_->titleLabel()->setNumberOfLines(2);
    chatButton_->titleLabel()->setFont(sys::Font::system(14));
    chatButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<RankLargeCell>(weakSelf.lock()))
                self->onClickChat();
        });
    contentView()->addSubview(chatButton_);
}

void RankLargeCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto user = std::dynamic_pointer_cast<UserInfo>(item);
    if (!user) return;
    sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(user->profileImage(), 6), nullptr);
    if (const auto background = sys::Image::named(kNicknameImage))
        nicknameBGIV_->setImage(background->resizable({0, 5, 0, 10}));
    nicknameLabel_->setText(user->nickName());
    // Set on each reload, so the button follows the gender of the current user at that moment.
    chatButton_->setHidden(UserCenter::currentUserGender() == 0);
    fillSignature(user->signature(), 14, 2);
    auto model = std::make_shared<StarModel>();
    model->interItemNumber = 1;
    model->lineSpace = 0;
    model->opaque = 0.7;
    model->height = 11;
    model->fontSize = 9;
    model->interItemSpace = 1;
    fillTags(user->tags(), model);
}

void RankLargeCell::onClickChat() {
    // The button's visibility dates from the last reload, so the gender is read again at the tap.
    if (UserCenter::currentUserGender() != kManGender) return;
    const auto user = std::dynamic_pointer_cast<UserInfo>(modelItem());
    if (!user) return;
    // The callback holds the user and the id itself, as the cell may show another item by the time
    // it runs.
    const std::string uid = user->userID();
    ChatPermission::requestChatpermissionWithUser(*user, kRankChatPermission, [user, uid] {
        ChatPermission::chatWithUser(*user);
        ChatPermission::requestForFollow(*user);
        QYStatisticManager::requestToSubmitStatisticDataWithPath(
            "rank_chat_success", sys::Value::dictionary({{"uid", uid}}));
    });
    // Sent for each tap that gets this far, whatever the permission request brings;
    // "rank_chat_success" is sent only from the callback.
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "rank_chat_click", sys::Value::dictionary({{"uid", uid}}));
}

void RankLargeCell::requestForFollow(const UserInfo& user) {
    ChatPermission::requestForFollow(user);
}
