#pragma once

#include <cstdint>
#include <string>

#include "ui/TNModelItem.h"

// One goods of the goddess's shop: a goods she published as a scene, with her text or voice
// comment, its price and the number sold. A missing text reads as empty.
class GoddessGoodsItem : public TNModelItem {
public:
    // The scene's id ("sid").
    const std::string& productID() const { return productID_; }
    const std::string& imageUrl() const { return imageUrl_; }
    std::int64_t soldNum() const { return soldNum_; }
    const std::string& comment() const { return comment_; }
    const std::string& voiceUrl() const { return voiceUrl_; }
    const std::string& price() const { return price_; }
    // The picture shown ("img").
    const std::string& img() const { return img_; }

    void parseData(const TNDataWrapper& data) override;

private:
    std::string productID_;
    std::string imageUrl_;
    std::int64_t soldNum_ = 0;
    std::string comment_;
    std::string voiceUrl_;
    std::string price_;
    std::string img_;
};
