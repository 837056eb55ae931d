#pragma once

#include <string>

#include "ui/TNModelItem.h"

// What is shared: a title, a text, the picture to share and the page to share and open.
class ShareModel : public TNModelItem {
public:
    // "share_title", "share_msg", "share_img" and "share_url" of one reply object ("" when
    // missing).
    void parseData(const TNDataWrapper& data) override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& content() const { return content_; }
    void setContent(std::string content) { content_ = std::move(content); }
    const std::string& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::string url) { imageUrl_ = std::move(url); }
    const std::string& linkUrl() const { return linkUrl_; }
    void setLinkUrl(std::string url) { linkUrl_ = std::move(url); }

private:
    std::string title_;
    std::string content_;
    std::string imageUrl_;
    std::string linkUrl_;
};
