#pragma once

#include <memory>
#include <string>

#include "account/UserSearchVC.h"

// The user search of a goods-advice request: choosing a found person opens a new chat with
// that person and, a second later, sends the goods; the service is not asked first.
class GoddessAdviceSearchVC : public UserSearchVC {
public:
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    const std::string& gids() const { return gids_; }
    void setGids(std::string gids) { gids_ = std::move(gids); }

private:
    std::string gids_;
};
