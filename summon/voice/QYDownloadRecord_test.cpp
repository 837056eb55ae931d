/*
 * Runs downloads against a local fake service and looks at three things: what the block is told,
 * how many requests were made and what lies in the cache file. Answers that need no transfer must
 * come before the call returns, so those tests never turn the loop; the others wait for the answer
 * on it.
 */
#include "summon/voice/QYDownloadRecord.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioFile.h"
#include "summon/voice/AmrWavConversion.h"
#include "summon/voice/QYRecordAudio.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

// Counting the calls shows both that the block ran and that it ran once.
struct Answer {
    int calls = 0;
    bool success = false;
    std::optional<sys::Data> data;
};

class QYDownloadRecordTest : public testing::SandboxTest {
protected:
    // Downloads `url` into its cache file; `answer` fills in when the block runs.
    void download(const std::string& url) {
        QYDownloadRecord::downloadRecord(url, QYRecordAudio::cacheAudioPath(url),
                                         [this](bool ok, const auto& data) {
                                             ++answer.calls;
                                             answer.success = ok;
                                             answer.data = data;
                                         });
    }
    void waitForAnswer() {
        // The transfer and the conversion answer through the run loop, so it has to turn until the
        // block has been called.
        ASSERT_TRUE(loop().runUntil([this] { return answer.calls > 0; }));
    }
    std::string clipUrl() const { return service.baseUrl() + "/voice/1.amr"; }

    static std::string amrClip() {
        sys::PcmBuffer pcm;
        // 1600 / 160 = 10 frames, which makes a clip of 6 + 10 * 32 = 326 bytes.
        pcm.samples.assign(1600, 500);  // 0.2 s: 10 frames
        const sys::Data amr = wav_encode_to_amr(sys::AudioFile::encodeCaf(pcm), 1, 16).value();
        return std::string(amr.begin(), amr.end());
    }

    testing::FakeService service;
    Answer answer;
};

TEST_F(QYDownloadRecordTest, InvalidUrlFailsBeforeReturning) {
    for (const std::string url :
         {"", "ftp://host/clip.amr", "http://host/a clip.amr", "clip.amr"}) {
        // Cleared for each URL, or the count of one would carry over into the next.
        answer = {};
        download(url);
        EXPECT_EQ(answer.calls, 1) << url;
        EXPECT_FALSE(answer.success) << url;
        EXPECT_FALSE(answer.data) << url;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(QYDownloadRecordTest, CachedClipAnswersWithoutARequest) {
    // Neither content is a playable clip: a cached file is handed out as it is, even when empty.
    for (const sys::Data& cached : {sys::Data{'R', 'I', 'F', 'F', 1, 2}, sys::Data{}}) {
        ASSERT_TRUE(sys::writeFileAtomically(QYRecordAudio::cacheAudioPath(clipUrl()), cached));
        answer = {};
        download(clipUrl());
        EXPECT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(answer.data, cached);
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(QYDownloadRecordTest, DownloadedClipIsConvertedAndCachedUnderTheMd5Name) {
    service.reply("GET", "/voice/1.amr", amrClip(), 200, "audio/amr");
    download(clipUrl());
    EXPECT_EQ(answer.calls, 0);  // not before the transfer
    waitForAnswer();
    ASSERT_TRUE(answer.success);
    ASSERT_TRUE(answer.data);
    // The answer is the converted WAV and not the AMR body of 326 bytes.
    EXPECT_EQ(answer.data->size(), 48u + 10 * 320);
    const auto cacheFile = sys::Paths::caches() / sys::Digest::md5Hex(clipUrl());
    EXPECT_EQ(QYRecordAudio::cacheAudioPath(clipUrl()), cacheFile);
    EXPECT_EQ(sys::readFile(cacheFile), answer.data);

    answer = {};
    download(clipUrl());  // now from the cache
    // Answered before returning, and the request count stays at one.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(service.requests("GET", "/voice/1.amr").size(), 1u);
}

TEST_F(QYDownloadRecordTest, ErrorPagesAndNonAudioAreFailuresAndNotCached) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string type;
    };
    // The gateway row has a body that would convert, so its status alone must make it fail. The
    // last row is 326 + 4096 = 4422 bytes, over the limit of 4096 set below.
    const Case cases[] = {
        {"not found page", "<html>404</html>", 404, "text/html"},
        {"gateway error with a clip-like body", amrClip(), 502, "audio/amr"},
        {"a page served as success", "<html>maintenance</html>", 200, "text/html"},
        {"an empty body", "", 200, "audio/amr"},
        {"magic without frames", "#!AMR\n", 200, "audio/amr"},
        {"a clip past the clip size limit", amrClip() + std::string(4096, '\0'), 200, "audio/amr"},
    };
    sys::Config::shared().setForTesting("clip_reply_limit_bytes", "4096");
    for (const Case& c : cases) {
        service.reply("GET", "/voice/1.amr", c.body, c.status, c.type);
        answer = {};
        download(clipUrl());
        waitForAnswer();
        EXPECT_FALSE(answer.success) << c.name;
        EXPECT_FALSE(answer.data) << c.name;
        // Also keeps the rows apart: they share one URL, so a file left by one would answer the
        // next without a transfer.
        EXPECT_FALSE(std::filesystem::exists(QYRecordAudio::cacheAudioPath(clipUrl()))) << c.name;
    }
}

}  // namespace
