/*
 * Exercises the shared session's routing, its deactivation flag and the microphone prompt. Replies
 * to permission requests are collected in local variables and checked after the run loop has gone
 * idle. Resetting the session stands for a new run of the app, because the answer in the user
 * defaults survives it.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/Config.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class AudioSessionTest : public testing::SandboxTest {
protected:
    AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, RouteFollowsCategoryAndOverride) {
    using C = AudioSessionCategory;
    using O = AudioSessionPortOverride;
    using R = AudioOutputRoute;
    struct Case {
        C category;
        // Set after the category change; nullopt leaves the override dropped.
        std::optional<O> overrideAfter;
        R route;
    };
    for (const Case& c :
         {Case{C::Playback, std::nullopt, R::Speaker},
          Case{C::PlayAndRecord, std::nullopt, R::Earpiece},
          Case{C::PlayAndRecord, O::Speaker, R::Speaker}, Case{C::Record, O::Speaker, R::None},
          Case{C::SoloAmbient, std::nullopt, R::Speaker}}) {
        // Each round begins with the speaker forced, so play-and-record alone reads as earpiece
        // only if setCategory() dropped the override.
        session.overrideOutputAudioPort(O::Speaker);
        session.setCategory(c.category);  // drops the earlier override
        if (c.overrideAfter) session.overrideOutputAudioPort(*c.overrideAfter);
        EXPECT_EQ(session.currentOutputRoute(), c.route) << static_cast<int>(c.category);
    }
    // The last case left SoloAmbient, which cannot record.
    EXPECT_FALSE(session.canRecord());
    session.setCategory(C::PlayAndRecord);
    EXPECT_TRUE(session.canRecord());
}

TEST_F(AudioSessionTest, DeactivationRemembersWhetherOthersWereTold) {
    // The session must be active first, since the flag is taken only when it goes from active to
    // inactive.
    session.setActive(true);
    EXPECT_TRUE(session.isActive());
    session.setActive(false, true);
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.lastDeactivationNotifiedOthers());
}

TEST_F(AudioSessionTest, PermissionIsAskedOnceAndAnsweredOnTheRunLoop) {
    session.setPromptAnswerForTesting(false);
    std::vector<bool> answers;
    session.requestRecordPermission(unbound([&](bool granted) { answers.push_back(granted); }));
    // The answer is already decided here, but the callback still has to wait for the loop.
    EXPECT_TRUE(answers.empty());
    loop().runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});

    // A new prompt would now be granted, so a second false proves that the kept answer was used.
    session.setPromptAnswerForTesting(true);  // the user is not asked again
    session.requestRecordPermission(unbound([&](bool granted) { answers.push_back(granted); }));
    loop().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(session.recordPermissionPrompts(), 1);
    EXPECT_EQ(session.recordPermission(), RecordPermission::Denied);

    session.setRecordPermissionForTesting(RecordPermission::Granted);
    session.requestRecordPermission(unbound([&](bool granted) { answers.push_back(granted); }));
    loop().runUntilIdle();
    EXPECT_TRUE(answers.back());
}

// The user is asked once per installation: the next run of the app starts with the answer.
TEST_F(AudioSessionTest, TheAnswerOutlivesTheRun) {
    for (const bool grant : {true, false}) {
        SCOPED_TRACE(grant);
        // Otherwise the second round would start with the first one's answer and no prompt would
        // come.
        UserDefaults::standard().removeObjectForKey("sys.microphone_permission");
        session.resetForTesting();
        session.setPromptAnswerForTesting(grant);
        // Without a callback the prompt and the storing still happen; just the reply is left out.
        session.requestRecordPermission(nullptr);
        loop().runUntilIdle();
        ASSERT_EQ(session.recordPermissionPrompts(), 1);

        // This also sets the prompt counter back to 0, so the 0 expected below means no prompt in
        // this run.
        session.resetForTesting();  // the app starts again
        EXPECT_EQ(session.recordPermission(),
                  grant ? RecordPermission::Granted : RecordPermission::Denied);
        std::optional<bool> answer;
        session.requestRecordPermission(unbound([&](bool granted) { answer = granted; }));
        loop().runUntilIdle();
        EXPECT_EQ(answer, grant);
        EXPECT_EQ(session.recordPermissionPrompts(), 0) << "not asked again";
    }
}

TEST_F(AudioSessionTest, StoredPermissionComesFromTheSetting) {
    Config::shared().setForTesting("microphone_permission", "denied");
    // The setting is read during a reset, so the reset has to follow it.
    session.resetForTesting();
    EXPECT_EQ(session.recordPermission(), RecordPermission::Denied);
}

}  // namespace
}  // namespace sys
