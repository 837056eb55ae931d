#pragma once

#include <memory>
#include <string>

#include "homes/MensGoddessVC.h"

class SmsListVC;
class UserInfo;

// A man asks one of his goddesses which of the goods in his cart suits him: his goddesses are
// listed; choosing one asks the service ("/api/tools/call_advice"), opens the chat with her
// and, a second later, sends her the goods. The opener sets uid to the signed-in man's id and
// gids to the goods ids joined by ",".
class GoddessAdviceListVC : public MensGoddessVC {
public:
    static constexpr const char* kAdvicePath = "/api/tools/call_advice";
    static constexpr double kMessageDelay = 1;

    // The base's list without its search button.
    void viewDidLoad() override;
    // The advice search, with the goods.
    void onClickedSearch() override;
    // Asks the service whether the chat may start.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // Opens (or returns to) the chat with the goddess; the goods follow a second later.
    void chatWithUser(const std::shared_ptr<UserInfo>& user);

    // "我喜欢这N件,帮我选一下吧" with N the number of parts of `gids` split at ",", and the
    // goods ids, sent into `chat` a second from now (the chat is kept until then).
    static void sendGoodsLater(const std::shared_ptr<SmsListVC>& chat, const std::string& gids);

    const std::string& gids() const { return gids_; }
    void setGids(std::string gids) { gids_ = std::move(gids); }

private:
    void openOwnProfile();

    std::string gids_;
};
