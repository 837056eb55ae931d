/*
 * Maps a tool request code to its card picture and to the form that a tap opens. The cell template
 * asks for the picture each time a row is loaded and calls openTool on a tap. openTool decides
 * whose panel is shown, puts the form over the key window and then posts a notification. The
 * picture table and the form table have to list the same codes, or a card would appear with no
 * form behind it.
 */
#include "chat/SmsActionCell.h"

#include "account/UserCenter.h"
#include "chat/ChatNotifications.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Window.h"
#include "summon/RootNavigation.h"
#include "wardrobe/PrivateClothingView.h"
#include "wardrobe/PrivatePhotoView.h"
#include "wardrobe/PrivateSizeView.h"
#include "wardrobe/PrivateStyleView.h"

namespace {

// Null for a code outside the table, in which case openTool shows no form.
std::shared_ptr<PrivateBaseView> makeForm(const std::string& type, sys::Rect frame,
                                          const std::string& uid, PrivateToolCompletion block) {
    if (type == "1") return sys::View::make<PrivateSizeView>(frame, uid, std::move(block));
    if (type == "2") return sys::View::make<PrivateClothingView>(frame, uid, std::move(block));
    if (type == "3") return sys::View::make<PrivatePhotoView>(frame, uid, std::move(block));
    if (type == "5") return sys::View::make<PrivateStyleView>(frame, uid, std::move(block));
    return nullptr;
}

}  // namespace

const char* SmsActionCellBase::pictureForType(const std::string& type) {
    if (type == "1") return "ActionSize.png";
    if (type == "2") return "ActionWish.png";
    if (type == "3") return "ActionPhoto.png";
    if (type == "5") return "ActionStyle.png";
    return nullptr;
}

void SmsActionCellBase::openTool(const std::string& type, const MessageModel& item) {
    // The man of a goddess's panel is the partner of the chat the card shows in, never a uid
    // the message's extension claims.
    const std::string& partner = item.partnerID;
    // Gender 1 means the panel is the user's own. If man "7" chats with goddess "9", both phones
    // open the form of "7": his through currentUserID, hers through the chat partner.
    const bool man = UserCenter::currentUserGender() == 1;
    const std::string uid = man ? UserCenter::currentUserID() : partner;
    const auto window = appKeyWindow();
    if (window) {
        // The answer names the chat it belongs to: only that chat sends it.
        auto form =
            makeForm(type, window->bounds(), uid, SmsListVC::toolFormCompletion(type, partner));
        if (form) {
            // Set before viewShow, so the form knows its goddess by the time it appears.
            form->setGoddessID(item.goddessID);
            window->addSubview(form);
            form->viewShow(true, true);
        }
    }
    // Posted even when there was no window or no form for the code.
    sys::NotificationCenter::defaultCenter().post(NOTI_TOOLS_WRITE_SHOW);
}
