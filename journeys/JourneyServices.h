#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/ProsodyServer.h"

namespace journeys {

// The other side of a journey, as scripts/run starts it: an XMPP server (prosody), and the
// demo service in a child process on a free loopback port, its data in `folder`, keeping its
// users' IM accounts in the server's data folder, its seeded goddesses chatting over that
// server. The app's settings point at both, and the app's payment kits share the key of the
// service's payment notifications. A failure to start is a test failure.
class JourneyServices {
public:
    explicit JourneyServices(const std::filesystem::path& folder);
    ~JourneyServices();
    JourneyServices(const JourneyServices&) = delete;
    JourneyServices& operator=(const JourneyServices&) = delete;

    bool isRunning() const { return service_ != nullptr; }
    const std::string& baseUrl() const { return baseUrl_; }
    // Where the XMPP server takes logins.
    int imPort() const { return im_.port(); }
    std::string imDomain() const { return im_.domain(); }
    // Points the app's settings (API, statistics, IM) at the services.
    void configureApp() const;
    // The XMPP server ends at once, as a crash or a lost network looks to the app, and starts
    // again on the same port with its accounts and kept messages.
    void stopIM() { im_.kill(); }
    void startIM() { im_.start(); }
    // The XMPP server stands still with every connection open (a stalled server or road), and
    // goes on.
    void pauseIM() { im_.pause(); }
    void resumeIM() { im_.resume(); }
    // The demo service ends (as a machine's restart ends it) and starts again on the port it
    // had, with its data folder: what the app stored of it (links to its pictures and clips)
    // still leads to it. Its log goes on after the earlier run's.
    void restartService() {
        stopService();
        startServiceAgain();
    }
    // The two halves, for what happens while it is down.
    void stopService() { endService(); }
    void startServiceAgain();

    // What the service logged so far.
    std::string log() const;
    // The first logged line holding `fragment`, if one was logged yet.
    std::optional<std::string> logLine(const std::string& fragment) const;
    // The service stands still (its goddesses answer nothing, its answers wait) until it goes
    // on: what the app sends meanwhile is answered once it does, however fast the machine.
    void standStill();
    void goOn();

    // The sign-in code the service issued last for `mobile` (it logs the codes a person types),
    // if it did yet.
    std::optional<std::string> signInCode(const std::string& mobile) const;

private:
    // On `port` (0: a free one).
    bool startService(int port);
    void endService();

    testing::ProsodyServer im_;
    std::unique_ptr<testing::ChildProcess> service_;
    std::string baseUrl_;
    std::filesystem::path folder_;
    // What the services logged before the last restart.
    std::string earlierLog_;
    // What the payment kits sign their reports to the service with: a fresh one per run.
    std::string payNotifyKey_;
};

}  // namespace journeys
