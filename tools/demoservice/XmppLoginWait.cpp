/*
 * The constructor starts run() on its thread, which alternates a login probe with a 50 ms pause;
 * the first success posts the callback to the main run loop and ends the thread.
 */
#include "tools/demoservice/XmppLoginWait.h"

#include <pthread.h>

#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/XmppLoginProbe.h"

namespace demoservice {

XmppLoginWait::XmppLoginWait(int port, std::string domain, std::function<void()> ready)
    : port_(port),
      domain_(std::move(domain)),
      ready_(std::move(ready)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {
    ::pthread_setname_np(thread_.native_handle(), "im-login-wait");
}

XmppLoginWait::~XmppLoginWait() {
    // The stop request does not reach a probe in progress, so the join may have to wait for it to
    // return.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void XmppLoginWait::run(const std::stop_token& stop) {
    using namespace std::chrono_literals;
    while (!stop.stop_requested()) {
        if (sys::offersLogins(port_, domain_, 2s)) {
            sys::RunLoop::main().post(sys::unbound(ready_));
            return;
        }
        std::unique_lock lock(mutex_);
        // The predicate stays false, so the pause ends by timeout or by a stop request, which
        // wakes it early.
        pause_.wait_for(lock, stop, 50ms, [] { return false; });
    }
}

}  // namespace demoservice
