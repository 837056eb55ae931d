#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "testing/ChildProcess.h"

namespace testing {

// A prosody XMPP server of the test's own, in the foreground on 127.0.0.1: a free port, its
// config and data in a temporary folder, no TLS (loopback only), accounts made with prosodyctl.
// The constructor returns once the server accepts connections (the test fails when prosody
// cannot start); the destructor stops it and removes the folder.
class ProsodyServer {
public:
    static constexpr const char* kDomain = "localhost";

    ProsodyServer();
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Whether prosody and prosodyctl are on this machine (scripts/bootstrap installs them).
    static bool isInstalled();

    int port() const { return port_; }
    std::string domain() const { return kDomain; }
    bool isRunning() const { return process_ != nullptr; }
    // Where it keeps its accounts and messages (its "data_path").
    std::filesystem::path dataFolder() const { return folder_ / "data"; }

    // Gives the server a self-signed certificate for its domain (made with openssl) and starts
    // it again, so that it offers TLS; the certificate's path, for the client to trust (for
    // instance through SSL_CERT_FILE), or empty when it could not be made.
    std::filesystem::path offerTls();
    // Starts it again without its message archive (mod_mam), as a server that keeps none;
    // accounts and what it kept for them stay.
    void leaveArchiveOut();
    // Starts it again asking clients to acknowledge what it sent (stream management's <r/>)
    // only once more than `stanzas` are unacknowledged, instead of after each; accounts and
    // what it kept for them stay.
    void askForAcknowledgementsAfter(int stanzas);

    // Creates an account (prosodyctl register); false when that failed.
    bool addAccount(const std::string& name, const std::string& password);
    // Ends the server at once (SIGKILL), as a crash would; returns once it is gone. Its port
    // stays taken (bound, not listening: a connection to it is refused) until start(), so that
    // no other program beside the test takes it meanwhile.
    void kill();
    // Starts it again on the same port with the same accounts and kept messages.
    void start();
    // Stops it where it is (SIGSTOP): connections stay open, and nothing is answered until it
    // goes on (SIGCONT), as a stalled server or road looks.
    void pause();
    void resume();
    // What the server printed since it last started (or before it last ended).
    std::string output() const;

private:
    void writeConfig() const;
    // Stops it, writes its config as it now stands and starts it again on the same port.
    void restartWithNewConfig();
    // Starts prosody and waits until it listens; false when it could not.
    bool launch();

    std::filesystem::path folder_;
    std::filesystem::path config_;
    int port_ = 0;
    bool tls_ = false;
    bool archive_ = true;
    int unacknowledgedBeforeAsking_ = 0;
    std::unique_ptr<ChildProcess> process_;
    std::string lastOutput_;
    // The port held while the server is down (see kill); -1 when none is.
    int heldPort_ = -1;
};

}  // namespace testing
