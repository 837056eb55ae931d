#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "account/Session.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

namespace sys {
class WebPageLoader;
}

// What a session starts for later acts only while that session stands. Past the request
// engine, the app's folders schedule a delayed step or a timer, queue a worker's task, send a
// request, load a web page or hand a kit, a player, the picture library or the picture loader
// its answer only through this header: each is bound to the session it was made under, unless
// it names by `LastingStep` why it outlives it. The platform's calls take only a `sys::BoundStep`,
// which nothing else makes by name, so the compiler refuses the ordinary other ways; the suite's
// SessionRuleCheck (scripts/check_session_rule.py) reads what it cannot see: a thread of the
// app's own and a raw client of the network or of web pages. What gets past both is named in
// docs/ARCHITECTURE.md ("What neither holds").

// The steps that outlive the session they were made under, each for its own reason. With
// `LastingRequest` this is the one list of what a logout or another sign-in does not end.
enum class LastingStep {
    // Money taken, which counts for its payer alone, whoever is signed in by then:
    KeptOrderAskedAgain,  // a kept paid order asked again
    KitPaymentAnswer,     // a payment kit's answer on an order
    TradeKeptForBuyer,    // a trade the mall reported, kept for the buyer until it is reported
    // The same public file for anyone: a voice clip's file is cached whoever is signed in when
    // it arrives (its answer to the player is bound to the session that asked).
    ClipFileCached,
    // The process's, no person's:
    LaunchServicesStart,  // the launch starts the network watch, the picture cache, the mall kit
    HeadlessWindowPrint,  // the headless run prints the window it settled on
    CacheCleared,         // a cache's files removed at a logout or trimmed at the launch
    OneShotClientGone,    // the engine lets a request's own client go once it has ended
    // A view over the window that takes itself away: it touches nothing but itself, and would
    // otherwise stay over the screens that follow until the window starts over (a sign-in
    // starts it over only when its home comes in).
    ViewTakesItselfAway,
};

// `step` on the main run loop's next turns, run only while the session stands (by default the
// session now; from a worker thread, pass the session the work was started under).
void postInSession(std::function<void()> step);
void postInSession(const Session& session, std::function<void()> step);
// The same, running `unheard` instead once the session has ended (to stop a spinner; it must
// show nothing else).
void postInSession(const Session& session, std::function<void()> step,
                   std::function<void()> unheard);
// The same once `seconds` have passed; the id cancels it.
sys::RunLoop::TaskId postAfterInSession(double seconds, std::function<void()> step);
sys::RunLoop::TaskId postAfterInSession(const Session& session, double seconds,
                                        std::function<void()> step);

// A timer whose ticks run only while the session stands: its first tick after the session
// ended invalidates it instead.
std::shared_ptr<sys::Timer> timerInSession(double interval, bool repeats,
                                           std::function<void(sys::Timer&)> callback);

// A step that runs whoever is signed in by then.
void postLasting(LastingStep why, std::function<void()> step);
sys::RunLoop::TaskId postAfterLasting(LastingStep why, double seconds, std::function<void()> step);

// A kit's, a player's, the picture library's or a picture load's answer, or a worker queue's
// task, bound to the session now (from a worker thread: `session.bind(answer)` with the
// session it began under).
template <class Answer>
auto inSession(Answer answer) {
    return Session::current().bind(std::move(answer));
}

// The same, running `unheard` instead, with the answer's own arguments, once the session has
// ended: it takes away what the answer carries (a file written for it) and shows nothing.
template <class Answer, class Unheard>
auto inSession(Answer answer, Unheard unheard) {
    return Session::current().bind(std::move(answer), std::move(unheard));
}

// A kit's answer (or a worker's task) that is heard after its session has ended; its handler
// decides for whom.
template <class Answer>
sys::Bound<Answer> lastingAnswer(LastingStep why, Answer answer) {
    return sys::Bound(Session::lastingKey(why), std::move(answer));
}

// A client of a host past the request engine (a clip's file, WeChat's sign-in API). Every
// answer reaches its block only while the session its request went out under stands; an
// answer that session no longer hears runs `unheard` instead (when given), which must show
// nothing but may take its own spinner away.
class InSessionHttpClient {
public:
    explicit InSessionHttpClient(std::string baseUrl = {},
                                 sys::HttpLimits limits = sys::HttpLimits::api());

    const std::string& baseUrl() const { return client_->baseUrl(); }
    void setAcceptableContentTypes(std::vector<std::string> types) {
        client_->setAcceptableContentTypes(std::move(types));
    }

    void get(std::string_view path, const sys::Value& parameters, sys::HttpSuccess success,
             sys::HttpFailure failure, std::function<void()> unheard = {});
    // The body is the operation's response data. The client stays alive until the answer has
    // come, even when its owner has let it go.
    void getData(std::string_view path, const sys::Value& parameters, sys::HttpSuccess success,
                 sys::HttpFailure failure, std::function<void()> unheard = {});
    // The same, heard whoever is signed in by then.
    void getDataLasting(LastingStep why, std::string_view path, const sys::Value& parameters,
                        sys::HttpSuccess success, sys::HttpFailure failure);

private:
    std::pair<sys::HttpSuccess, sys::HttpFailure> bound(sys::HttpSuccess success,
                                                        sys::HttpFailure failure,
                                                        std::function<void()> unheard) const;
    void fetchData(std::string_view path, const sys::Value& parameters, sys::HttpSuccess success,
                   sys::HttpFailure failure);

    std::shared_ptr<sys::HttpClient> client_;
};

// The web views' loader of pages and their pictures (sys::HttpPageLoader's), each answer bound
// to the session its load began under: a page that comes after that session has ended reaches
// no web view, which neither shows it nor tells its delegate.
std::shared_ptr<sys::WebPageLoader> inSessionPageLoader();
