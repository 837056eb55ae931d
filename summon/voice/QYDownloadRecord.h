#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// Fetches a voice clip by URL, converts it to WAV once and keeps the WAV in a cache file, so
// that a clip is downloaded once and later plays at once.
class QYDownloadRecord {
public:
    using Completion = std::function<void(bool success, const std::optional<sys::Data>& data)>;

    QYDownloadRecord() = delete;

    // Answers through `block`:
    //  - an invalid URL: (NO, none), before returning;
    //  - a readable cache file (even an empty one): (YES, its contents), before returning;
    //  - otherwise the clip is downloaded and converted to WAV, which is written to the cache
    //    file: (YES, the WAV) on the main run loop. A failed transfer, an error status, an
    //    empty body or bytes that are no AMR clip give (NO, none) and leave no cache file;
    //    so does a download whose session (the one it began under) has ended meanwhile, so
    //    that its clip plays for nobody.
    // Every caller passes QYRecordAudio::cacheAudioPath(url) as `tmpFilePath`.
    static void downloadRecord(const std::string& url, const std::filesystem::path& tmpFilePath,
                               Completion block);
};
