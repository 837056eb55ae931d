#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "ui/TNModelItem.h"

// One row of the chat: a message of the IM client as the cells read it. A plain record, made
// by MessageModelManager::modelWithMessage.
class MessageModel : public TNModelItem {
public:
    // The first body's type: 1 text, 2 image, 3 video, 4 location, 5 voice; 0 without a body.
    std::int64_t type = 0;
    // Sent by the signed-in user's IM account (from this phone or another).
    bool isSender = false;
    bool isRead = false;
    // Conversation type: 0 one-to-one.
    std::int64_t messageType = 0;
    // Set by the chat screen when the row shows.
    std::string headImageURL;
    std::string nickName;
    // The sending account (the group sender's name in a group).
    std::string username;
    std::string goddessID;
    // The other user of the chat the row shows in, set by the chat screen.
    std::string partnerID;
    // Text with its emoticon codes turned into emoji.
    std::string content;
    sys::Size size;
    sys::Size thumbnailSize;
    // Received picture: the full picture on the IM service.
    std::string imageRemoteURL;
    std::string thumbnailRemoteURL;
    // Sent picture (and video): read from the local thumbnail file.
    sys::ImagePtr image;
    sys::ImagePtr thumbnailImage;
    std::string localPath;
    std::string remotePath;
    // Voice: whole seconds.
    std::int64_t time = 0;
    // Voice: the body with its file, remote location and duration.
    std::optional<sys::IMMessageBody> chatVoice;
    bool isPlaying = false;
    bool isPlayed = false;
    std::string address;
    double latitude = 0;
    double longitude = 0;
    std::optional<sys::IMMessageBody> messageBody;
    sys::IMMessagePtr message;
    // The row's height in a table `rowHeightWidth` points wide, measured once by the chat screen
    // (a message that changes comes back as a new item).
    std::optional<double> rowHeight;
    std::int64_t rowHeightWidth = 0;

    // The IM client's delivery state of `message`, read at each call (Pending without one).
    sys::IMMessageStatus status() const;
    // The IM client's id of `message`, read at each call ("" without one).
    std::string messageId() const;
};
