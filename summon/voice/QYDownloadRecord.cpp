#include "summon/voice/QYDownloadRecord.h"

#include <cstring>
#include <memory>

#include "account/SessionSteps.h"
#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "summon/voice/AmrWavConversion.h"
#include "ui/GlobalConfig.h"

namespace {

bool isWav(const std::optional<sys::Data>& data) {
    return data && data->size() >= 4 && std::memcmp(data->data(), "RIFF", 4) == 0;
}

// Off the main thread: the conversion and the cache write; the answer goes back to the loop,
// (NO, none) once the session the download began under has ended.
void convertAndCache(sys::Data body, std::filesystem::path cacheFile, const Session& session,
                     QYDownloadRecord::Completion block) {
    sys::DispatchQueue::global().async(lastingAnswer(
        LastingStep::ClipFileCached, [body = std::move(body), cacheFile = std::move(cacheFile),
                                      session, block = std::move(block)] {
            std::optional<sys::Data> wav = amr_decode_to_wav(body);
            // An error page or a file that is not a clip must not become a cached clip.
            if (!isWav(wav)) wav.reset();
            if (wav) sys::writeFileAtomically(cacheFile, *wav);
            postInSession(
                session, [block, wav = std::move(wav)] { block(wav.has_value(), wav); },
                [block] { block(false, std::nullopt); });
        }));
}

}  // namespace

void QYDownloadRecord::downloadRecord(const std::string& url,
                                      const std::filesystem::path& tmpFilePath, Completion block) {
    const auto answer = [&block](bool success, const std::optional<sys::Data>& data) {
        if (block) block(success, data);
    };
    if (!GlobalConfig::isValidateUrl(sys::Value(url))) return answer(false, std::nullopt);
    if (auto cached = sys::readFile(tmpFilePath)) return answer(true, cached);

    // One client per download, kept alive by its own callbacks until they have run; bounded by
    // the clip downloads' size and deadline. The file is cached whoever is signed in when it
    // comes; the answer is (NO, none) once the session that asked has ended.
    if (!block) block = [](bool, const std::optional<sys::Data>&) {};
    const Session session = Session::current();
    InSessionHttpClient(std::string(), sys::HttpLimits::clips())
        .getDataLasting(
            LastingStep::ClipFileCached, url, sys::Value(),
            [tmpFilePath, session, block](const std::shared_ptr<sys::HttpOperation>& transfer,
                                          const sys::Value&) {
                sys::Data body = transfer->takeResponseData();
                if (body.empty()) return block(false, std::nullopt);
                convertAndCache(std::move(body), tmpFilePath, session, block);
            },
            [block](const std::shared_ptr<sys::HttpOperation>&, const sys::Error&) {
                block(false, std::nullopt);
            });
}
