/*
 * Wraps callbacks so that they run only while a given session stands, and hands them to the main
 * run loop, a timer, an HTTP client or the page loader. The session is taken when the work is
 * started and asked again when the callback comes due. The variants without a session argument
 * take the current one and pass it on. The lasting variants skip that check, and their callers
 * name a LastingStep as the reason.
 */
#include "account/SessionSteps.h"

#include "platform/net/HttpPageLoader.h"

namespace {

class InSessionPageLoader final : public sys::WebPageLoader {
public:
    std::function<void()> load(const std::string& url, Completion completion) override {
        // The session is taken at each load, not when the loader is made, so one loader can serve
        // several sign-ins. The function returned is the shared loader's own and is not bound to a
        // session.
        return sys::HttpPageLoader::shared()->load(url, inSession(std::move(completion)));
    }
};

}  // namespace

void postInSession(std::function<void()> step) {
    postInSession(Session::current(), std::move(step));
}

void postInSession(const Session& session, std::function<void()> step) {
    // The check comes when the step's turn comes: a step posted before a logout and reached after
    // it does nothing.
    sys::RunLoop::main().post(session.bind(std::move(step)));
}

void postInSession(const Session& session, std::function<void()> step,
                   std::function<void()> unheard) {
    // `unheard` may be empty, and calling an empty std::function throws, hence the wrapper. `step`
    // has no such guard and must hold a function.
    sys::RunLoop::main().post(session.bind(std::move(step), [unheard = std::move(unheard)] {
        if (unheard) unheard();
    }));
}

sys::RunLoop::TaskId postAfterInSession(double seconds, std::function<void()> step) {
    return postAfterInSession(Session::current(), seconds, std::move(step));
}

sys::RunLoop::TaskId postAfterInSession(const Session& session, double seconds,
                                        std::function<void()> step) {
    // The end of the session does not cancel the task; it still comes due and then does nothing.
    return sys::RunLoop::main().postAfter(seconds, session.bind(std::move(step)));
}

std::shared_ptr<sys::Timer> timerInSession(double interval, bool repeats,
                                           std::function<void(sys::Timer&)> callback) {
    // With the plain bind a repeating timer would go on ticking for nothing. Here a timer of 5
    // seconds whose session ends at second 12 is invalidated by its tick at 15.
    return sys::Timer::scheduled(
        interval, repeats, Session::current().bind(std::move(callback), [](sys::Timer& timer) {
            timer.invalidate();
        }));
}

void postLasting(LastingStep why, std::function<void()> step) {
    // `why` changes nothing in how the step runs; it makes the caller name a reason.
    sys::RunLoop::main().post(lastingAnswer(why, std::move(step)));
}

sys::RunLoop::TaskId postAfterLasting(LastingStep why, double seconds, std::function<void()> step) {
    return sys::RunLoop::main().postAfter(seconds, lastingAnswer(why, std::move(step)));
}

InSessionHttpClient::InSessionHttpClient(std::string baseUrl, sys::HttpLimits limits)
    : client_(std::make_shared<sys::HttpClient>(std::move(baseUrl), limits)) {}

std::pair<sys::HttpSuccess, sys::HttpFailure> InSessionHttpClient::bound(
    sys::HttpSuccess success, sys::HttpFailure failure, std::function<void()> unheard) const {
    // Taken once here and copied into both callbacks, so bound() must be called as the request
    // goes out, not later.
    const Session session = Session::current();
    // Answers whether the callback may run and, when the session has ended, runs `unheard` on the
    // way. It is copied into both callbacks, which is why `unheard` is copied and not moved.
    const auto heard = [session, unheard] {
        if (session.stands()) return true;
        if (unheard) unheard();
        return false;
    };
    return {[heard, success = std::move(success)](const auto& operation, const auto& reply) {
                // heard() has to stand first: with the operands swapped, an empty `success` would
                // keep `unheard` from running and a spinner could stay. The failure side follows
                // the same order.
                if (heard() && success) success(operation, reply);
            },
            [heard, failure = std::move(failure)](const auto& operation, const auto& error) {
                if (heard() && failure) failure(operation, error);
            }};
}

void InSessionHttpClient::get(std::string_view path, const sys::Value& parameters,
                              sys::HttpSuccess success, sys::HttpFailure failure,
                              std::function<void()> unheard) {
    auto [onSuccess, onFailure] = bound(std::move(success), std::move(failure), std::move(unheard));
    // These callbacks hold no reference to client_, unlike the ones fetchData makes.
    client_->get(path, parameters, std::move(onSuccess), std::move(onFailure));
}

void InSessionHttpClient::getData(std::string_view path, const sys::Value& parameters,
                                  sys::HttpSuccess success, sys::HttpFailure failure,
                                  std::function<void()> unheard) {
    auto [onSuccess, onFailure] = bound(std::move(success), std::move(failure), std::move(unheard));
    fetchData(path, parameters, std::move(onSuccess), std::move(onFailure));
}

void InSessionHttpClient::getDataLasting(LastingStep why, std::string_view path,
                                         const sys::Value& parameters, sys::HttpSuccess success,
                                         sys::HttpFailure failure) {
    (void)why;
    // Leaving out bound() is what makes this request outlast its session; the callbacks go on as
    // they came.
    fetchData(path, parameters, std::move(success), std::move(failure));
}

void InSessionHttpClient::fetchData(std::string_view path, const sys::Value& parameters,
                                    sys::HttpSuccess success, sys::HttpFailure failure) {
    // Each callback keeps the client until the answer has come.
    client_->getData(
        path, parameters,
        [client = client_, success = std::move(success)](const auto& operation, const auto& reply) {
            // Callbacks from getDataLasting arrive here unwrapped and may be empty, so they are
            // tested before the call.
            if (success) success(operation, reply);
        },
        [client = client_, failure = std::move(failure)](const auto& operation, const auto& error) {
            if (failure) failure(operation, error);
        });
}

std::shared_ptr<sys::WebPageLoader> inSessionPageLoader() {
    return std::make_shared<InSessionPageLoader>();
}
