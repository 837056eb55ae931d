/*
 * Builds the parts of a message and turns them into records and back. A body the app sends starts
 * in a factory, which parks the app's picture, clip or file in outgoing until the client has
 * written its own files. wireRecord() and fromWireRecord() are the form exchanged with peers;
 * localRecord() and fromLocalRecord() add file names and download states on top of it for the
 * store. Values read from a record are bounded on the way in, and outgoing is not part of either
 * form.
 */
#include "platform/kits/im/IMMessageBody.h"

#include <cmath>

#include "platform/kits/im/IMImageOptions.h"

namespace sys {
namespace {

// Peers send numbers: only finite, non-negative sizes are taken.
double dimension(const Value& value) {
    const double d = value.asDouble();
    // NaN fails isfinite and a negative number fails the comparison, so -3 and infinity both
    // become 0.
    return std::isfinite(d) && d > 0 ? d : 0;
}

double coordinate(const Value& value) {
    const double d = value.asDouble();
    // Negative values are kept, since south and west need them. The range is not checked: a
    // latitude of 200 comes through as 200.
    return std::isfinite(d) ? d : 0;
}

std::int64_t count(const Value& value) {
    return std::max<std::int64_t>(0, value.asInt());
}

IMDownloadStatus status(const Value& value) {
    const std::int64_t s = value.asInt();
    // Checked before the cast so that the enum always holds a named state: 2 gives Failed, 7 gives
    // Pending.
    return s >= 0 && s <= 3 ? static_cast<IMDownloadStatus>(s) : IMDownloadStatus::Pending;
}

// A file of the client's own folder: only a plain name is resolved.
std::string resolve(const Value& name, const std::filesystem::path& folder) {
    const std::string& text = name.asString();
    if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos) {
        return {};
    }
    // With the folder /files, "a.jpg" gives /files/a.jpg, while "../a.jpg" contains a slash and
    // gives an empty path.
    return (folder / text).string();
}

std::string relative(const std::string& path, const std::filesystem::path& folder) {
    if (path.empty()) return {};
    const std::filesystem::path p(path);
    // The reverse of resolve(): with the folder /files, /files/a.jpg is stored as "a.jpg", but
    // /files/sub/a.jpg has another parent and is stored as an empty name. The comparison looks at
    // the path text only, so the folder must be spelled as in the stored paths, without a trailing
    // slash.
    return p.parent_path() == folder ? p.filename().string() : std::string();
}

IMMessageBody attachment(IMBodyType type, std::string displayName, IMMessageBody::Outgoing out,
                         std::int64_t duration = 0) {
    IMMessageBody body;
    body.type = type;
    body.displayName = std::move(displayName);
    body.duration = duration;
    // The sender already has the content, so nothing is left to download; a body that comes from a
    // peer keeps the default, Pending. localPath stays empty at this point.
    body.attachmentStatus = IMDownloadStatus::Succeeded;
    body.thumbnailStatus = IMDownloadStatus::Succeeded;
    // Const and shared, so copies of the body point to the same picture or clip instead of
    // duplicating it.
    body.outgoing = std::make_shared<const IMMessageBody::Outgoing>(std::move(out));
    return body;
}

}  // namespace

IMMessageBody IMMessageBody::textBody(std::string text) {
    IMMessageBody body;
    body.type = IMBodyType::Text;
    body.text = std::move(text);
    return body;
}

IMMessageBody IMMessageBody::imageBody(ImagePtr picture, std::string displayName,
                                       const IMImageOptions* options) {
    Outgoing out;
    if (options) out.compressionQuality = options->compressionQuality();
    // Read before the picture is moved into out, which leaves the pointer empty. A null picture
    // gives a default Size.
    const Size size = picture ? picture->size() : Size{};
    out.picture = std::move(picture);
    IMMessageBody body = attachment(IMBodyType::Image, std::move(displayName), std::move(out));
    body.size = size;
    return body;
}

IMMessageBody IMMessageBody::voiceFileBody(std::filesystem::path file, std::string displayName,
                                           std::int64_t durationSeconds) {
    Outgoing out;
    out.file = std::move(file);
    return attachment(IMBodyType::Voice, std::move(displayName), std::move(out), durationSeconds);
}

IMMessageBody IMMessageBody::voiceDataBody(Data clip, std::string displayName,
                                           std::int64_t durationSeconds) {
    Outgoing out;
    out.data = std::move(clip);
    return attachment(IMBodyType::Voice, std::move(displayName), std::move(out), durationSeconds);
}

IMMessageBody IMMessageBody::videoFileBody(std::filesystem::path file, std::string displayName,
                                           std::int64_t durationSeconds, Size size,
                                           ImagePtr thumbnail) {
    Outgoing out;
    out.file = std::move(file);
    out.thumbnail = std::move(thumbnail);
    IMMessageBody body =
        attachment(IMBodyType::Video, std::move(displayName), std::move(out), durationSeconds);
    // The size is the caller's word; the video file is not opened here.
    body.size = size;
    return body;
}

IMMessageBody IMMessageBody::locationBody(double latitude, double longitude, std::string address) {
    IMMessageBody body;
    body.type = IMBodyType::Location;
    body.latitude = latitude;
    body.longitude = longitude;
    body.address = std::move(address);
    return body;
}

bool IMMessageBody::hasAttachment() const {
    return type == IMBodyType::Image || type == IMBodyType::Video || type == IMBodyType::Voice;
}

bool IMMessageBody::hasThumbnail() const {
    return type == IMBodyType::Image || type == IMBodyType::Video;
}

Value IMMessageBody::wireRecord() const {
    // The keys and the type numbers must match those in fromWireRecord(), because the two phones
    // share nothing else about the format. Which keys are written depends on the type: a voice
    // clip carries type 5, name, url, length and duration, but no thumb or width.
    Dictionary record{{"type", static_cast<std::int64_t>(type)}};
    switch (type) {
        case IMBodyType::Text:
            record.append("text", text);
            break;
        case IMBodyType::Location:
            record.append("lat", latitude);
            record.append("lng", longitude);
            record.append("address", address);
            break;
        case IMBodyType::Image:
        case IMBodyType::Video:
        case IMBodyType::Voice:
            record.append("name", displayName);
            record.append("url", remotePath);
            record.append("length", fileLength);
            if (type != IMBodyType::Image) record.append("duration", duration);
            if (hasThumbnail()) {
                record.append("thumb", thumbnailRemotePath);
                record.append("width", size.width);
                record.append("height", size.height);
                record.append("thumb_width", thumbnailSize.width);
                record.append("thumb_height", thumbnailSize.height);
            }
            break;
    }
    return record;
}

std::optional<IMMessageBody> IMMessageBody::fromWireRecord(const Value& record) {
    const std::int64_t t = record["type"].asInt();
    // The bounds are the first and last values of IMBodyType, so a type 6 is refused before the
    // cast. A new body type needs the upper bound raised as well, or its messages are dropped on
    // arrival.
    if (t < 1 || t > 5) return std::nullopt;
    IMMessageBody body;
    body.type = static_cast<IMBodyType>(t);
    // Every key is read whatever the type, so this counts on Value coping with keys that the
    // record lacks. "local" and "status" are not read: a peer that sends them has no effect on
    // local paths or states.
    body.text = record["text"].asString();
    body.latitude = coordinate(record["lat"]);
    body.longitude = coordinate(record["lng"]);
    body.address = record["address"].asString();
    body.displayName = record["name"].asString();
    body.remotePath = record["url"].asString();
    body.fileLength = count(record["length"]);
    body.duration = count(record["duration"]);
    body.thumbnailRemotePath = record["thumb"].asString();
    body.size = {dimension(record["width"]), dimension(record["height"])};
    body.thumbnailSize = {dimension(record["thumb_width"]), dimension(record["thumb_height"])};
    return body;
}

Value IMMessageBody::localRecord(const std::filesystem::path& filesFolder) const {
    Value record = wireRecord();
    if (hasAttachment()) {
        // wireRecord() always returns a dictionary, so the pointer is not null here.
        Dictionary& d = *record.asDictionary();
        // A path outside the files folder is saved as an empty name and comes back as an empty
        // localPath. Storing names alone lets the folder be at another place when the record is
        // read.
        d.append("local", relative(localPath, filesFolder));
        d.append("status", static_cast<std::int64_t>(attachmentStatus));
        if (hasThumbnail()) {
            d.append("thumb_local", relative(thumbnailLocalPath, filesFolder));
            d.append("thumb_status", static_cast<std::int64_t>(thumbnailStatus));
        }
    }
    return record;
}

std::optional<IMMessageBody> IMMessageBody::fromLocalRecord(
    const Value& record, const std::filesystem::path& filesFolder) {
    std::optional<IMMessageBody> body = fromWireRecord(record);
    if (!body) return body;
    // Even a stored name passes through resolve(), so a damaged record cannot lead outside the
    // files folder by its name.
    body->localPath = resolve(record["local"], filesFolder);
    body->thumbnailLocalPath = resolve(record["thumb_local"], filesFolder);
    // Restored as written, Downloading included: a body saved in the middle of a transfer still
    // says so when it is read back.
    body->attachmentStatus = status(record["status"]);
    body->thumbnailStatus = status(record["thumb_status"]);
    return body;
}

}  // namespace sys
