#pragma once

#include <memory>

class GoodsItem;

// Hears the likes the man gave to a goddess's picks once the service took them.
class GoodsDetailOfChatRMDelegate {
public:
    virtual ~GoodsDetailOfChatRMDelegate() = default;
    virtual void addGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) = 0;
    virtual void removeGoodsSuccess(const std::shared_ptr<GoodsItem>& goods) = 0;
};
