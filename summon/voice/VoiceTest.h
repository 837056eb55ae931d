#pragma once

#include <memory>

#include "platform/media/AudioSession.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

// The fixture of the voice layer's tests: a key window (for alerts and toasts) and a granted
// microphone.
class VoiceTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>();
        window->makeKeyAndVisible();
        sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
            sys::RecordPermission::Granted);
    }

    std::shared_ptr<sys::Window> window;
};
