#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing {

// A TCP relay on 127.0.0.1 (port chosen by the system) to a server on `targetPort`, on a thread of
// its own: each connection to it is carried through to the server, and every byte that goes
// either way is kept, so that a test can read what crossed the wire (how often a message was
// sent, what the client answered). All members are safe to call from any thread.
class RecordingProxy {
public:
    explicit RecordingProxy(int targetPort);
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    int port() const { return port_; }
    // Everything the server sent, and everything the clients sent, in order.
    std::string fromServer() const;
    std::string fromClients() const;
    // How many pieces the server's bytes came in so far (each a read that got something): a
    // client's reason to wake up.
    std::size_t piecesFromServer() const;
    // Forgets what was kept so far.
    void clear();
    // The next connection whose client sends `part` gets nothing more from the server from
    // then on (what the server sends is kept, not passed on): a client that stopped reading,
    // or died, the moment it sent that.
    void holdServerOnceClientSends(std::string part);
    // The last hold asked for is in force (the client's `part` went through).
    bool holds() const;

private:
    struct Pair {
        int client = -1;
        int server = -1;
        // What its client sent, while a hold waits for a part of it.
        std::string fromClient{};
        bool held = false;
    };
    void run();
    // Moves what one side has to the other (or keeps it only, when `pass` is false); false once
    // either side is closed.
    bool relay(int from, int to, std::string& record, bool pass = true,
               std::string* also = nullptr);

    const int targetPort_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::vector<Pair> pairs_;
    mutable std::mutex mutex_;
    std::string fromServer_;
    std::string fromClients_;
    std::size_t piecesFromServer_ = 0;
    std::string holdAfter_;
    bool holds_ = false;
    std::thread thread_;
};

}  // namespace testing
