#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "account/UserInfo.h"
#include "homes/ProfileUserSource.h"
#include "shell/TNDataWrapper.h"
#include "ui/TNListModel.h"

// The list under a profile page: the shown user, rebuilt from every page with the avatars of
// the people around them ("family"), and the page's records paired into rows over all pages,
// so a page ending on an odd record has its last row filled by the next page's first.
template <class Row>
class ProfileListModel : public TNListModel, public ProfileUserSource {
public:
    using Record = typename Row::RecordType;

    const std::shared_ptr<UserInfo>& userInfo() const override { return userInfo_; }

    bool parseData(const TNDataWrapper& reply, std::int64_t type) override {
        const TNDataWrapper data = reply.getDataWrapperForKey("data");
        setNextPage(data.getStringForKey("nextpage"));
        userInfo_ = userOfPage(data);
        const TNDataWrapper list = data.getDataWrapperForKey("list");
        const auto count = static_cast<std::int64_t>(list.count());
        // A refresh with no records empties the list: the user has nothing to show any more.
        if (type == 0) records_.clear();
        for (std::int64_t i = 0; i < count; ++i) {
            auto record = std::make_shared<Record>();
            record->parseData(list.getDataWrapperForIndex(i));
            records_.push_back(std::move(record));
        }
        pairRecords();
        return true;
    }

private:
    static std::shared_ptr<UserInfo> userOfPage(const TNDataWrapper& data) {
        auto user = std::make_shared<UserInfo>();
        user->parseData(data);
        std::vector<std::shared_ptr<UserInfo>> family;
        const TNDataWrapper avatars = data.getDataWrapperForKey("family");
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(avatars.count()); ++i) {
            auto member = std::make_shared<UserInfo>();
            member->setAvatarUrl(avatars.getStringForIndex(i));
            family.push_back(std::move(member));
        }
        user->setFamily(std::move(family));
        return user;
    }

    void pairRecords() {
        Items rows;
        std::shared_ptr<Row> row;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (i % 2 == 0) {
                row = std::make_shared<Row>();
                rows.push_back(row);
            }
            row->items.push_back(records_[i]);
        }
        setModelItemArray(std::move(rows));
    }

    std::shared_ptr<UserInfo> userInfo_;
    std::vector<std::shared_ptr<Record>> records_;
};
