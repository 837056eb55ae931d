#pragma once

#include <string>

#include "ui/TNModelItem.h"

// One scene a user liked: its id, comment and picture.
class FavoriteItem : public TNModelItem {
public:
    // "sid", "info" and "photo", each as text.
    void parseData(const TNDataWrapper& data) override;

    const std::string& sid() const { return sid_; }
    const std::string& comment() const { return comment_; }
    const std::string& imgUrl() const { return imgUrl_; }

private:
    std::string sid_;
    std::string comment_;
    std::string imgUrl_;
};
