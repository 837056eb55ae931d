#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace demoservice {

// Asks the server every 50 ms, on a thread of its own, until it takes logins, then posts `ready`
// to the main run loop once. The service's HTTP side need not wait for the XMPP server: only its
// scripted IM accounts do. Destroying it stops and joins the thread.
class XmppLoginWait {
public:
    XmppLoginWait(int port, std::string domain, std::function<void()> ready);
    ~XmppLoginWait();
    XmppLoginWait(const XmppLoginWait&) = delete;
    XmppLoginWait& operator=(const XmppLoginWait&) = delete;

private:
    void run(const std::stop_token& stop);

    const int port_;
    const std::string domain_;
    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable_any pause_;
    std::jthread thread_;  // last: started once the members above exist
};

}  // namespace demoservice
