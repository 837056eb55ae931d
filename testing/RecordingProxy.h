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

private:
    struct Pair {
        int client = -1;
        int server = -1;
    };
    void run();
    // Moves what one side has to the other; false once either side is closed.
    bool relay(int from, int to, std::string& record);

    const int targetPort_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::vector<Pair> pairs_;
    mutable std::mutex mutex_;
    std::string fromServer_;
    std::string fromClients_;
    std::size_t piecesFromServer_ = 0;
    std::thread thread_;
};

}  // namespace testing
