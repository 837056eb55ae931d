/*
 * Checks the manager against the shared recorder, the fixture's clock and the real file system.
 * SetUp signs in a user, since the file name depends on the user's id, and connects a block that
 * collects statuses as numbers. The tests then follow a recording from its start through
 * acceptance or refusal to playback, deletion and cancelling. Time moves when a test advances the
 * clock, which makes the lengths exact.
 */
#include "summon/voice/RecordManager.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/media/AudioDevice.h"
#include "platform/uikit/Label.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/VoiceTest.h"

namespace {

class RecordManagerTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        auto user = std::make_shared<UserInfo>();
        user->setUserID("42");
        UserCenter::sharedInstance().saveCurrentUser(user);
        manager = std::make_shared<RecordManager>();
        manager->setBlock([this](RecordAudioStatus s) { heard.push_back(static_cast<int>(s)); });
    }

    // Records for `seconds` on the clock and stops.
    bool recordFor(double seconds) {
        manager->startRecord();
        // The start must be answered before the clock moves. Were it still pending, stopRecord()
        // would end the press and the start would be discarded.
        loop().runUntilIdle();
        clock().advance(seconds);
        return manager->stopRecord();
    }
    bool toastShown() {
        // Lets the loop run first, so that a toast still on its way is found.
        loop().runUntilIdle();
        return window->findByText(RecordManager::kTooShortMessage) != nullptr;
    }

    std::shared_ptr<RecordManager> manager;
    std::vector<int> heard;
};

TEST_F(RecordManagerTest, LengthDecidesWhetherARecordingIsKept) {
    struct Case {
        double seconds;
        bool accepted;
        std::optional<std::string> recordTime;
    };
    // The limit itself is accepted: 0.9 s is refused and 1.0 s is kept. The last two cases show
    // the stored length rounding to the nearest second.
    for (const Case& c : {Case{0.9, false, std::nullopt}, Case{1.0, true, "1"},
                          Case{1.4, true, "1"}, Case{1.6, true, "2"}}) {
        // Every case gets a new manager, because isRecord and recordTime would otherwise carry
        // over from an accepted recording. The block belongs to the manager and has to be set
        // again.
        manager = std::make_shared<RecordManager>();
        manager->setBlock([this](RecordAudioStatus s) { heard.push_back(static_cast<int>(s)); });
        heard.clear();
        EXPECT_EQ(recordFor(c.seconds), c.accepted) << c.seconds;
        EXPECT_EQ(manager->isRecord(), c.accepted) << c.seconds;
        EXPECT_EQ(manager->recordTime(), c.recordTime) << c.seconds;
        EXPECT_EQ(toastShown(), !c.accepted) << c.seconds;
        // RecordStarted and RecordStopped are heard for a refused recording as well.
        EXPECT_EQ(heard, (std::vector<int>{0, 2})) << c.seconds;
        // A short recording stays on disk all the same.
        EXPECT_TRUE(std::filesystem::exists(
            QYRecordAudio::filePath(manager->getLocalRecordFilePath().value())));
        clock().advance(2);  // the toast goes
    }
}

TEST_F(RecordManagerTest, FileIsNamedByTheStartSecondAndTheUser) {
    EXPECT_FALSE(manager->getLocalRecordFilePath());
    const std::string date = "1700000000";
    // The name is a digest of the start second followed by the user's id, so either one changes
    // the file.
    const std::string name = sys::Digest::md5Hex(date + "42", true);
    EXPECT_EQ(manager->createRecordFilePath(), name);
    EXPECT_EQ(manager->recordDate(), date);
    clock().advance(0.4);  // the same (rounded) second: the same file
    EXPECT_EQ(manager->createRecordFilePath(), name);
    // Now 0.6 s past the start, which rounds up to 1700000001 and so gives another name.
    clock().advance(0.2);
    EXPECT_NE(manager->createRecordFilePath(), name);
}

TEST_F(RecordManagerTest, PlaysDeletesAndCancelsTheRecording) {
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(16000, 900));
    ASSERT_TRUE(recordFor(2));
    const std::string name = manager->getLocalRecordFilePath().value();

    std::vector<int> played;
    const auto listen = [&](RecordAudioStatus s) { played.push_back(static_cast<int>(s)); };
    manager->playRecordWithFileName(name, listen);
    // Covers the half second of preparation and the two seconds of the clip, so the statuses run
    // from PlayPreparing through Playing to PlayStopped.
    clock().advance(2.5);
    EXPECT_EQ(played, (std::vector<int>{3, 4, 5}));

    manager->deleteRecordWithFilePath(name);
    EXPECT_FALSE(manager->isRecord());
    // Deleting clears the kept flag but not the remembered length.
    EXPECT_EQ(manager->recordTime(), "2");
    played.clear();
    manager->playRecordWithFileName(name, listen);  // no file: nothing happens
    manager->playRecordWithData(sys::Data{}, listen);
    // Gives a stray status the chance to arrive before the list is found empty.
    loop().runUntilIdle();
    EXPECT_TRUE(played.empty());

    manager->startRecord();
    loop().runUntilIdle();
    clock().advance(0.3);
    manager->cancleRecord();
    // Cancelling leaves recordDate in place, so the manager can still name the file that has just
    // been deleted.
    EXPECT_FALSE(std::filesystem::exists(
        QYRecordAudio::filePath(manager->getLocalRecordFilePath().value())));
}

}  // namespace
