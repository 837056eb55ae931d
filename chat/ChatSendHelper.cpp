/*
 * Builds an outgoing IM message from a body and hands it to a client. Each kind of content has two
 * senders of one name: the one with the group flag turns it into a conversation type and calls the
 * one with the number, which makes or takes the body and ends in sendMessage. Receiver, encryption
 * flag, extension and client pass through unchanged. Nothing is kept between calls, so they don't
 * depend on one another's order.
 */
#include "chat/ChatSendHelper.h"

#include "chat/ChatImageOptions.h"
#include "chat/ConvertToCommonEmoticonsHelper.h"

namespace {

// The int64_t result decides the overload: it matches the senders' messageType exactly, so the
// flag versions reach the numeric ones. With a bool result each would call itself without end.
std::int64_t typeOf(bool isChatGroup) {
    return isChatGroup ? sys::kIMGroupChat : sys::kIMOneToOneChat;
}

}  // namespace

sys::IMMessagePtr ChatSendHelper::sendTextMessageWithString(
    const std::string& text, const std::string& toUsername, bool isChatGroup,
    bool requireEncryption, const sys::Value& ext, sys::IMClient& client) {
    return sendTextMessageWithString(text, toUsername, typeOf(isChatGroup), requireEncryption, ext,
                                     client);
}

// The two overloads differ only in the type of the third argument: a bool is the group flag, a
// std::int64_t is the conversation type itself. A plain int converts equally well to both, so such
// a call is ambiguous and doesn't compile.
sys::IMMessagePtr ChatSendHelper::sendTextMessageWithString(
    const std::string& text, const std::string& toUsername, std::int64_t messageType,
    bool requireEncryption, const sys::Value& ext, sys::IMClient& client) {
    // Only the text is converted, so "hi 😊" leaves as "hi [):]"; strings inside ext aren't
    // touched.
    return sendMessage(toUsername,
                       sys::IMMessageBody::textBody(
                           ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text)),
                       messageType, requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendImageMessageWithImage(
    const sys::ImagePtr& image, const std::string& toUsername, bool isChatGroup,
    bool requireEncryption, const sys::Value& ext, sys::IMClient& client) {
    return sendImageMessageWithImage(image, toUsername, typeOf(isChatGroup), requireEncryption, ext,
                                     client);
}

sys::IMMessagePtr ChatSendHelper::sendImageMessageWithImage(
    const sys::ImagePtr& image, const std::string& toUsername, std::int64_t messageType,
    bool requireEncryption, const sys::Value& ext, sys::IMClient& client) {
    ChatImageOptions options;
    // Set before imageBody gets the address of the options. The local lives until the return is
    // complete, so the pointer holds for the whole send call.
    options.setCompressionQuality(0.6);
    return sendMessage(toUsername, sys::IMMessageBody::imageBody(image, "image.jpg", &options),
                       messageType, requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendVoice(const sys::IMMessageBody& voice,
                                            const std::string& toUsername, bool isChatGroup,
                                            bool requireEncryption, const sys::Value& ext,
                                            sys::IMClient& client) {
    return sendVoice(voice, toUsername, typeOf(isChatGroup), requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendVoice(const sys::IMMessageBody& voice,
                                            const std::string& toUsername, std::int64_t messageType,
                                            bool requireEncryption, const sys::Value& ext,
                                            sys::IMClient& client) {
    // The caller's body is only read here; sendMessage puts a copy of it in the message.
    return sendMessage(toUsername, voice, messageType, requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendVideo(const sys::IMMessageBody& video,
                                            const std::string& toUsername, bool isChatGroup,
                                            bool requireEncryption, const sys::Value& ext,
                                            sys::IMClient& client) {
    return sendVideo(video, toUsername, typeOf(isChatGroup), requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendVideo(const sys::IMMessageBody& video,
                                            const std::string& toUsername, std::int64_t messageType,
                                            bool requireEncryption, const sys::Value& ext,
                                            sys::IMClient& client) {
    return sendMessage(toUsername, video, messageType, requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendLocationLatitude(
    double latitude, double longitude, const std::string& address, const std::string& toUsername,
    bool isChatGroup, bool requireEncryption, const sys::Value& ext, sys::IMClient& client) {
    return sendLocationLatitude(latitude, longitude, address, toUsername, typeOf(isChatGroup),
                                requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendLocationLatitude(
    double latitude, double longitude, const std::string& address, const std::string& toUsername,
    std::int64_t messageType, bool requireEncryption, const sys::Value& ext,
    sys::IMClient& client) {
    return sendMessage(toUsername, sys::IMMessageBody::locationBody(latitude, longitude, address),
                       messageType, requireEncryption, ext, client);
}

sys::IMMessagePtr ChatSendHelper::sendMessage(const std::string& toUsername,
                                              const sys::IMMessageBody& messageBody,
                                              std::int64_t messageType, bool requireEncryption,
                                              const sys::Value& ext, sys::IMClient& client) {
    // The braces make a vector of exactly one element, the copied body.
    auto message = std::make_shared<sys::IMMessage>(toUsername, std::vector{messageBody});
    message->setRequireEncryption(requireEncryption);
    message->setMessageType(messageType);
    message->setExt(ext);
    // Everything has to be set before this line: the move gives the pointer up, so message mustn't
    // be used afterwards. The caller gets whatever the client returns.
    return client.sendMessage(std::move(message));
}
