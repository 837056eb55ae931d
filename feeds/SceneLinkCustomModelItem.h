#pragma once

#include <string>

#include "feeds/SceneModelItem.h"

// A scene as the feed and the goods details show it: the viewer's size advice, the buy
// button's caption and whether the goods is in the viewer's collection.
class SceneLinkCustomModelItem : public SceneModelItem {
public:
    void parseData(const TNDataWrapper& data) override;

    const std::string& adjustSize() const { return adjustSize_; }
    void setAdjustSize(std::string size) { adjustSize_ = std::move(size); }
    const std::string& sizeMsg() const { return sizeMsg_; }
    void setSizeMsg(std::string message) { sizeMsg_ = std::move(message); }
    const std::string& ad_content() const { return adContent_; }
    void setAd_content(std::string caption) { adContent_ = std::move(caption); }
    bool isFav() const { return isFav_; }
    void setIsFav(bool fav) { isFav_ = fav; }
    // A like or unlike of the goods is on its way; the scene takes no other meanwhile.
    bool isFavChanging() const { return favChanging_; }
    void setFavChanging(bool changing) { favChanging_ = changing; }

private:
    std::string adjustSize_;
    std::string sizeMsg_;
    std::string adContent_;
    bool isFav_ = false;
    bool favChanging_ = false;
};
