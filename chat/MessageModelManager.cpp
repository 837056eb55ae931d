/*
 * Turns an IM message into a flat row for the cells. modelWithMessage first fills the fields
 * shared by all kinds of message, then lets the type of the first body decide which others are
 * set; the rest keep their defaults. Pictures are read and decoded from local files during the
 * call. A received voice message without an extension dictionary is also changed and written back
 * to the client's store.
 */
#include "chat/MessageModelManager.h"

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/MessageExt.h"
#include "platform/foundation/File.h"

namespace {

// The picture in a local file; none when the file is missing or no picture.
sys::ImagePtr pictureAt(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::optional<sys::Data> bytes = sys::readFile(path);
    return bytes ? sys::Image::decode(*bytes) : nullptr;
}

// The play mark from the extension; a received message without one gets {"isPlayed": false}.
// One's own message keeps the extension it was sent with: it may still be sent again.
bool playMark(sys::IMMessage& message, sys::IMClient& client, bool isSender) {
    // A dictionary, even one without the mark, is only read, so the store is written at most once
    // per message: the next call finds the dictionary set below.
    const sys::Value ext = message.ext();
    if (ext.isDictionary()) return MessageExt::isPlayed(ext);
    if (isSender) return false;
    message.setExt(sys::Value::dictionary({{MessageExt::kIsPlayed, false}}));
    client.updateMessageExtToDB(message);
    return false;
}

}  // namespace

std::shared_ptr<MessageModel> MessageModelManager::modelWithMessage(
    const sys::IMMessagePtr& message, sys::IMClient& client) {
    auto model = std::make_shared<MessageModel>();
    if (!message) return model;
    const std::optional<sys::IMMessageBody> body = message->firstBody();
    // The signed-in user's account, also while the IM login is failing (its store is open).
    const std::string me = client.currentUsername();
    const std::int64_t conversationType = message->messageType();
    // In a group the sender is the group sender name, and both isSender and username follow from
    // it.
    const std::string sender =
        conversationType == sys::kIMOneToOneChat ? message->from() : message->groupSenderName();

    model->isRead = message->isRead();
    model->messageBody = body;
    model->message = message;
    model->type = body ? static_cast<std::int64_t>(body->type) : 0;
    // The check for an empty account keeps a message with an empty sender from counting as one's
    // own while nobody is logged in.
    model->isSender = !me.empty() && me == sender;
    model->isPlaying = false;
    model->messageType = conversationType;
    model->username = sender;
    if (!body) return model;

    switch (body->type) {
        case sys::IMBodyType::Text:
            model->content = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body->text);
            break;
        case sys::IMBodyType::Image:
            model->thumbnailSize = body->thumbnailSize;
            model->size = body->size;
            model->localPath = body->localPath;
            model->thumbnailImage = pictureAt(body->thumbnailLocalPath);
            if (model->isSender) {
                // One's own picture shows the thumbnail file in place of the full picture; it is
                // decoded a second time, so image and thumbnailImage are separate objects.
                model->image = pictureAt(body->thumbnailLocalPath);
            } else {
                model->imageRemoteURL = body->remotePath;
            }
            break;
        case sys::IMBodyType::Video:
            // Both sizes come from the body's full size: a 320x240 video with a 32x24 thumbnail
            // gives 320x240 twice.
            model->thumbnailSize = body->size;
            model->size = body->size;
            // For a video, localPath names the thumbnail file, not the clip.
            model->localPath = body->thumbnailLocalPath;
            model->thumbnailImage = pictureAt(body->thumbnailLocalPath);
            model->image = model->thumbnailImage;
            break;
        case sys::IMBodyType::Location:
            model->address = body->address;
            model->latitude = body->latitude;
            model->longitude = body->longitude;
            break;
        case sys::IMBodyType::Voice:
            model->time = body->duration;
            model->chatVoice = body;
            model->isPlayed = playMark(*message, client, model->isSender);
            model->localPath = body->localPath;
            model->remotePath = body->remotePath;
            break;
    }
    return model;
}
