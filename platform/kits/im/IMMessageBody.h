#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"

namespace sys {

class IMImageOptions;

enum class IMBodyType : std::int64_t { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5 };

// Where an attachment (or its thumbnail) stands on this phone.
enum class IMDownloadStatus : std::int64_t {
    Downloading = 0,
    Succeeded = 1,
    Failed = 2,
    Pending = 3
};

// One part of a message: a text, a picture, a video, a place or a voice clip. A plain record:
// copies are independent. Attachment files on this phone are always the IM client's own,
// named by the client; a peer's display name or path never names a local file.
struct IMMessageBody {
    // What the app handed over for sending, kept until the client has written it to its own
    // files.
    struct Outgoing {
        ImagePtr picture;
        double compressionQuality = 0.6;
        Data data;
        std::filesystem::path file;
        ImagePtr thumbnail;
    };

    IMBodyType type = IMBodyType::Text;
    std::string text;

    // Image, video and voice.
    std::string displayName;
    std::string localPath;
    std::string remotePath;
    std::int64_t fileLength = 0;
    IMDownloadStatus attachmentStatus = IMDownloadStatus::Pending;
    // Image and video.
    std::string thumbnailLocalPath;
    std::string thumbnailRemotePath;
    Size size;
    Size thumbnailSize;
    IMDownloadStatus thumbnailStatus = IMDownloadStatus::Pending;
    // Voice and video: whole seconds.
    std::int64_t duration = 0;
    // Location.
    double latitude = 0;
    double longitude = 0;
    std::string address;

    std::shared_ptr<const Outgoing> outgoing;

    // ---- Bodies the app sends.
    static IMMessageBody textBody(std::string text);
    // Stored as a JPEG of the options' quality (0.6 without options), with a bounded thumbnail.
    static IMMessageBody imageBody(ImagePtr picture, std::string displayName,
                                   const IMImageOptions* options = nullptr);
    static IMMessageBody voiceFileBody(std::filesystem::path file, std::string displayName,
                                       std::int64_t durationSeconds);
    static IMMessageBody voiceDataBody(Data clip, std::string displayName,
                                       std::int64_t durationSeconds);
    static IMMessageBody videoFileBody(std::filesystem::path file, std::string displayName,
                                       std::int64_t durationSeconds, Size size, ImagePtr thumbnail);
    static IMMessageBody locationBody(double latitude, double longitude, std::string address);

    bool hasAttachment() const;
    bool hasThumbnail() const;

    // What travels to the other phone: no local paths, no download states.
    Value wireRecord() const;
    // A body received from a peer; none when its type is unknown. Local paths and states are
    // left for the client to fill.
    static std::optional<IMMessageBody> fromWireRecord(const Value& record);

    // The local store's form: the wire record plus the file names (relative to `filesFolder`)
    // and the download states.
    Value localRecord(const std::filesystem::path& filesFolder) const;
    static std::optional<IMMessageBody> fromLocalRecord(const Value& record,
                                                        const std::filesystem::path& filesFolder);
};

}  // namespace sys
