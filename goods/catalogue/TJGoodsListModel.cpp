/*
 * Reads one page of the reply into the list: the cursor and share fields are overwritten, while
 * the goods are appended unless type 0 has emptied the list first.
 */
#include "goods/catalogue/TJGoodsListModel.h"

#include "account/UserInfo.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(TJGoodsListModel, TNListModel);

bool TJGoodsListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = reply.getDataWrapperForKey("data");
    setNextPage(data.getStringForKey("nextpage"));
    // Later pages leave user_ as the last refresh set it; before the first refresh it is null.
    if (type == 0) {
        modelItemArray().clear();
        user_ = std::make_shared<UserInfo>();
        user_->parseData(data.getDataWrapperForKey("uuid_data"));
    }
    counts_ = data.getStringForKey("counts");
    share_url_ = data.getStringForKey("share_url");
    share_img_ = data.getStringForKey("share_img");
    share_title_ = data.getStringForKey("share_title");
    share_msg_ = data.getStringForKey("share_msg");

    const TNDataWrapper list = data.getDataWrapperForKey("list");
    for (std::size_t i = 0; i < list.count(); ++i) {
        auto item = std::make_shared<TJGoodsItem>();
        item->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
        // Tags repeat across pages: with pages of 20, the 21st goods of the list is "1" again.
        item->setTag(std::to_string(i + 1));
        modelItemArray().push_back(std::move(item));
    }
    return true;
}
