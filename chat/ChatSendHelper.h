#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Image.h"

// The one way the app makes and sends an IM message. Each sender builds the body, sets the
// extension (as given: not copied, not changed) and starts the client's send, answering the
// message being sent at once; its outcome reaches the client's delegates. The group flag picks
// conversation type 1 for a group and 0 otherwise.
class ChatSendHelper {
public:
    ChatSendHelper() = delete;

    // The text goes out with the emoticons of the table as their codes.
    static sys::IMMessagePtr sendTextMessageWithString(
        const std::string& text, const std::string& toUsername, bool isChatGroup,
        bool requireEncryption, const sys::Value& ext,
        sys::IMClient& client = sys::IMClient::shared());
    static sys::IMMessagePtr sendTextMessageWithString(
        const std::string& text, const std::string& toUsername, std::int64_t messageType,
        bool requireEncryption, const sys::Value& ext,
        sys::IMClient& client = sys::IMClient::shared());

    // The picture goes whole, named "image.jpg", stored by the client as a JPEG of quality 0.6.
    static sys::IMMessagePtr sendImageMessageWithImage(
        const sys::ImagePtr& image, const std::string& toUsername, bool isChatGroup,
        bool requireEncryption, const sys::Value& ext,
        sys::IMClient& client = sys::IMClient::shared());
    static sys::IMMessagePtr sendImageMessageWithImage(
        const sys::ImagePtr& image, const std::string& toUsername, std::int64_t messageType,
        bool requireEncryption, const sys::Value& ext,
        sys::IMClient& client = sys::IMClient::shared());

    // `voice`: a voice body of the client (IMMessageBody::voiceFileBody / voiceDataBody).
    static sys::IMMessagePtr sendVoice(const sys::IMMessageBody& voice,
                                       const std::string& toUsername, bool isChatGroup,
                                       bool requireEncryption, const sys::Value& ext,
                                       sys::IMClient& client = sys::IMClient::shared());
    static sys::IMMessagePtr sendVoice(const sys::IMMessageBody& voice,
                                       const std::string& toUsername, std::int64_t messageType,
                                       bool requireEncryption, const sys::Value& ext,
                                       sys::IMClient& client = sys::IMClient::shared());

    // `video`: a video body of the client (IMMessageBody::videoFileBody).
    static sys::IMMessagePtr sendVideo(const sys::IMMessageBody& video,
                                       const std::string& toUsername, bool isChatGroup,
                                       bool requireEncryption, const sys::Value& ext,
                                       sys::IMClient& client = sys::IMClient::shared());
    static sys::IMMessagePtr sendVideo(const sys::IMMessageBody& video,
                                       const std::string& toUsername, std::int64_t messageType,
                                       bool requireEncryption, const sys::Value& ext,
                                       sys::IMClient& client = sys::IMClient::shared());

    static sys::IMMessagePtr sendLocationLatitude(double latitude, double longitude,
                                                  const std::string& address,
                                                  const std::string& toUsername, bool isChatGroup,
                                                  bool requireEncryption, const sys::Value& ext,
                                                  sys::IMClient& client = sys::IMClient::shared());
    static sys::IMMessagePtr sendLocationLatitude(double latitude, double longitude,
                                                  const std::string& address,
                                                  const std::string& toUsername,
                                                  std::int64_t messageType, bool requireEncryption,
                                                  const sys::Value& ext,
                                                  sys::IMClient& client = sys::IMClient::shared());

    // The common tail: one message of one body to the receiver.
    static sys::IMMessagePtr sendMessage(const std::string& toUsername,
                                         const sys::IMMessageBody& messageBody,
                                         std::int64_t messageType, bool requireEncryption,
                                         const sys::Value& ext,
                                         sys::IMClient& client = sys::IMClient::shared());
};
