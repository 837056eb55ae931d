#pragma once

#include <memory>
#include <string>

#include "ui/TNListModel.h"

class UserInfo;

// The paged list of goods recommended to a man (TJGoodsItem), with the user the list belongs
// to, the size of the whole list and its share fields.
class TJGoodsListModel : public TNListModel {
public:
    // "data"."nextpage" as the cursor; a refresh (type 0) replaces the items and reads the
    // user from "data"."uuid_data"; every page replaces the count and the share fields and
    // numbers its records from "1" again. Always succeeds.
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    // The number of goods of the whole list, as text.
    const std::string& counts() const { return counts_; }
    const std::string& share_url() const { return share_url_; }
    const std::string& share_title() const { return share_title_; }
    const std::string& share_msg() const { return share_msg_; }
    const std::string& share_img() const { return share_img_; }

private:
    std::shared_ptr<UserInfo> user_;
    std::string counts_;
    std::string share_url_;
    std::string share_title_;
    std::string share_msg_;
    std::string share_img_;
};
