/*
 * Parses each reply as a page of goods and, while no omnibus is held yet, builds one from the data
 * the page parse returns.
 */
#include "feeds/OmnibusDetailListModel.h"

#include "feeds/OmnibusModel.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(OmnibusDetailListModel, TNListModel);

bool OmnibusDetailListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = parseListPage<GoodsItem>(reply, type);
    if (!omnibusModel_) {
        omnibusModel_ = std::make_shared<OmnibusModel>();
        omnibusModel_->parseData(data);
    }
    return true;
}
