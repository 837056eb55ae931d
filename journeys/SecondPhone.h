#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journeys/JourneyServices.h"
#include "journeys/Person.h"
#include "testing/ChildProcess.h"

namespace journeys {

// Another person's own phone beside the one at the window: a process of its own
// (journey_second_phone) that signs in by phone against the service as the app does and talks
// from that person's IM account, so the person at the window hears from them. The person's clock
// and loop go on meanwhile. A step that fails is a test failure.
class SecondPhone {
public:
    SecondPhone(JourneyServices& services, Person& person, std::filesystem::path home)
        : services_(services), person_(person), home_(std::move(home)) {}
    ~SecondPhone();
    SecondPhone(const SecondPhone&) = delete;
    SecondPhone& operator=(const SecondPhone&) = delete;

    // The owner of `mobile` asks for a sign-in code, reads it and signs in on this phone, then
    // sends `uid` (called `nickname`) the chat message of a red packet paid with `orderID`, as a
    // chat sends it; true once the IM server has taken it.
    bool sendRedPacket(const std::string& mobile, const std::string& uid,
                       const std::string& nickname, const std::string& orderID,
                       const std::string& message);
    // The owner of `mobile` starts his app on this phone, signs in and sends `uid` (called
    // `nickname`) the text `text`, as a chat sends it; true once the IM server has taken it.
    bool sendText(const std::string& mobile, const std::string& uid, const std::string& nickname,
                  const std::string& text);
    // The owner of `mobile` signs in on this phone and records a clip of `seconds` for `uid`
    // (called `nickname`): the phone uploads it to the service and holds the message; true once
    // the clip is uploaded. sendTheClip() sends it (the service need not run by then); true once
    // the IM server has taken it.
    bool uploadAClip(const std::string& mobile, const std::string& uid, const std::string& nickname,
                     int seconds);
    bool sendTheClip();

private:
    // Asks the service for a sign-in code for `mobile` and reads it from its log.
    std::optional<std::string> codeFor(const std::string& mobile);
    // The phone's command line with `args`.
    std::vector<std::string> command(const std::vector<std::string>& args) const;
    // Waits until `phone` has said `said` or an error; true when it said `said`.
    bool hears(testing::ChildProcess& phone, const std::string& said);
    // Runs the phone with `args` until it ends; true when it said `said` and succeeded.
    bool run(const std::vector<std::string>& args, const std::string& said);
    // Waits for a phone that runs to end; true when it succeeded and said `said`.
    bool ended(testing::ChildProcess& phone, const std::string& said);

    JourneyServices& services_;
    Person& person_;
    std::filesystem::path home_;
    // A phone holding a message until its input ends.
    std::unique_ptr<testing::ChildProcess> holding_;
};

}  // namespace journeys
