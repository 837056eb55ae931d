#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/TNListModel.h"

class DressRoomModelItem;

// The two lists of the goddess's fitting-room tab: her own rooms ("我的", type 0) with her shop
// and collection shown above them, and her fans' rooms ("粉丝", type 1). Each list keeps its
// own cursor; the inherited cursor mirrors the list shown. A reply goes to the list named by
// `type` at the moment it is parsed.
class GodDRListModel : public TNListModel {
public:
    using Entries = std::vector<std::shared_ptr<DressRoomModelItem>>;

    static constexpr std::int64_t kMine = 0;
    static constexpr std::int64_t kFans = 1;

    Entries& mineArray() { return mineArray_; }
    Entries& fansArray() { return fansArray_; }
    const Entries& mineArray() const { return mineArray_; }
    const Entries& fansArray() const { return fansArray_; }
    // The list of the tab.
    Entries& arrayOf(std::int64_t tab) { return tab == kFans ? fansArray_ : mineArray_; }
    const std::shared_ptr<DressRoomModelItem>& myScene() const { return myScene_; }
    const std::shared_ptr<DressRoomModelItem>& myCollection() const { return myCollection_; }
    std::string& mineNextPage() { return mineNextPage_; }
    std::string& fansNextPage() { return fansNextPage_; }
    std::string& nextPageOf(std::int64_t tab) {
        return tab == kFans ? fansNextPage_ : mineNextPage_;
    }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }

    bool hasMoreData() const override;
    std::int64_t numOfRowsInSection(std::int64_t section) const override;
    std::shared_ptr<TNModelItem> itemForIndexPath(std::int64_t section,
                                                  std::int64_t row) const override;
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

private:
    const Entries& shown() const { return type_ == kFans ? fansArray_ : mineArray_; }

    Entries mineArray_;
    Entries fansArray_;
    std::shared_ptr<DressRoomModelItem> myScene_;
    std::shared_ptr<DressRoomModelItem> myCollection_;
    std::string mineNextPage_;
    std::string fansNextPage_;
    std::int64_t type_ = kMine;
};
