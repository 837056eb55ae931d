// Compiled once per shape by the StepRule.* tests (CMakeLists.txt, scripts/compile_alone.py).
// Each shape hands a step over twice: in the form it names, compiled only when that shape is
// the one asked for (-DSHAPE_<name>), and in the accepted form, compiled every other time. So
// every compile builds the accepted form of every other shape, and StepRule.Accepted (no shape
// asked for) builds them all: a refusal comes from the one form that differs.
//
// Above each shape, "<name> refused:" says what every error of its compile must say (a Python
// regex, matched against each error line with its blanks and quotes and "sys::" left out, so
// that GCC's and Clang's words both match). A compile that fails for anything else, a typo
// included, fails its test.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/kits/AlipayKit.h"
#include "platform/kits/Geocoder.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/TradeKit.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/media/AudioSession.h"
#include "platform/net/HttpPageLoader.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/PhotoLibrary.h"

// ForgedUnboundSteps refused: redefinitionof(struct)?UnboundSteps
#ifdef SHAPE_ForgedUnboundSteps
// An app file's own maker of the platform's raw steps, in the platform's name.
namespace sys {
struct UnboundSteps {
    template <class Step>
    static Bound<Step> make(Step step) {
        return Bound<Step>(StepKey(), std::move(step));
    }
};
}  // namespace sys
#endif

namespace {

void nothing() {}

// LoopReference refused: conver.*lambda.*BoundStep<void\(\)>
void loopReference() {
    auto& loop = sys::RunLoop::main();
#ifdef SHAPE_LoopReference
    loop.post([] {});
#else
    loop.post(inSession([] {}));
#endif
}

// LoopPointer refused: conver.*lambda.*BoundStep<void\(\)>
void loopPointer() {
    sys::RunLoop* loop = &sys::RunLoop::main();
#ifdef SHAPE_LoopPointer
    loop->postAfter(1, [] {});
#else
    loop->postAfter(1, inSession([] {}));
#endif
}

// LoopParameter refused: conver.*lambda.*BoundStep<void\(\)>
void later(sys::RunLoop& loop) {
#ifdef SHAPE_LoopParameter
    loop.postAt(1, [] {});
#else
    loop.postAt(1, inSession([] {}));
#endif
}

// LoopReturned refused: conver.*lambda.*BoundStep<void\(\)>
sys::RunLoop& theLoop() {
    return sys::RunLoop::main();
}
void loopReturned() {
#ifdef SHAPE_LoopReturned
    theLoop().post([] {});
#else
    theLoop().post(inSession([] {}));
#endif
}

// LoopTypeAlias refused: conver.*lambda.*BoundStep<void\(\)>
using Loop = sys::RunLoop;
void loopTypeAlias() {
#ifdef SHAPE_LoopTypeAlias
    Loop::main().post([] {});
#else
    Loop::main().post(inSession([] {}));
#endif
}

// LoopMemberPointer refused: conver.*lambda.*BoundStep<void\(\)>
void loopMemberPointer() {
    const auto post = &sys::RunLoop::post;
#ifdef SHAPE_LoopMemberPointer
    (sys::RunLoop::main().*post)([] {});
#else
    (sys::RunLoop::main().*post)(inSession([] {}));
#endif
}

// StdBind refused: conver.*_Bind.*BoundStep<void\(\)>
void stdBind() {
#ifdef SHAPE_StdBind
    sys::RunLoop::main().post(std::bind(&nothing));
#else
    sys::RunLoop::main().post(inSession(std::bind(&nothing)));
#endif
}

// OwnBind refused: conver.*lambda.*BoundStep<void\(\)>
struct Binder {
    template <class Step>
    auto bind(Step step) const {
        return step;
    }
};
void ownBind() {
#ifdef SHAPE_OwnBind
    sys::RunLoop::main().post(Binder{}.bind([] {}));
#else
    sys::RunLoop::main().post(Session::current().bind([] {}));
#endif
}

// BoundStepInStdFunction refused: conver.*std::function<void\(\)>.*BoundStep<void\(\)>
void boundStepInStdFunction() {
#ifdef SHAPE_BoundStepInStdFunction
    const std::function<void()> step = inSession([] {});
#else
    const auto step = inSession([] {});
#endif
    sys::RunLoop::main().post(step);
}

// TimerScheduled refused: conver.*lambda.*BoundStep<void\(Timer&\)>
void timerScheduled() {
#ifdef SHAPE_TimerScheduled
    sys::Timer::scheduled(1, true, [](sys::Timer&) {});
#else
    sys::Timer::scheduled(1, true, inSession([](sys::Timer&) {}));
#endif
}

// TimerMade refused: nomatching(functionforcallto|constructorforinitializationof)Timer
void timerMade() {
#ifdef SHAPE_TimerMade
    sys::Timer timer(1, true, [](sys::Timer&) {});
#else
    sys::Timer timer(1, true, inSession([](sys::Timer&) {}));
#endif
    timer.fire();
}

// WorkerQueueTask refused: conver.*lambda.*BoundStep<void\(\)>
void workerQueueTask() {
#ifdef SHAPE_WorkerQueueTask
    sys::DispatchQueue::global().async([] {});
#else
    sys::DispatchQueue::global().async(inSession([] {}));
#endif
}

// OwnWorkerQueueTask refused: conver.*_Bind.*BoundStep<void\(\)>
void ownWorkerQueueTask() {
    sys::DispatchQueue queue;
#ifdef SHAPE_OwnWorkerQueueTask
    queue.async(std::bind(&nothing));
#else
    queue.async(inSession(std::bind(&nothing)));
#endif
}

// PictureLibraryAnswer refused: conver.*lambda.*BoundStep<void\(std::optional<Error>\)>
void pictureLibraryAnswer() {
#ifdef SHAPE_PictureLibraryAnswer
    sys::PhotoLibrary::shared().saveImage(nullptr, [](std::optional<sys::Error>) {});
#else
    sys::PhotoLibrary::shared().saveImage(nullptr, inSession([](std::optional<sys::Error>) {}));
#endif
}

// PictureLoadCompletion refused: nomatchingfunctionforcalltosetImageWithURL
void pictureLoadCompletion() {
    const auto done = [](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                         const std::string&) {};
    const auto view = std::make_shared<sys::ImageView>();
#ifdef SHAPE_PictureLoadCompletion
    sys::setImageWithURL(view, "http://127.0.0.1/a.png", nullptr, sys::ImageDownloadOptions::None,
                         done);
#else
    sys::setImageWithURL(view, "http://127.0.0.1/a.png", nullptr, sys::ImageDownloadOptions::None,
                         inSession(done));
#endif
}

// PictureRequestAnswer refused: conver.*lambda.*BoundStep<void\(.*shared_ptr<constImage>\)>
void pictureRequestAnswer() {
    const auto view = std::make_shared<sys::ImageView>();
#ifdef SHAPE_PictureRequestAnswer
    sys::setImageWithURLRequest(view, {"http://127.0.0.1/a.png"}, nullptr, [](sys::ImagePtr) {});
#else
    sys::setImageWithURLRequest(view, {"http://127.0.0.1/a.png"}, nullptr,
                                inSession([](sys::ImagePtr) {}));
#endif
}

// PictureDownloadAnswer refused: conver.*lambda.*BoundStep<void\(.*shared_ptr<constImage>,.*bool
void pictureDownloadAnswer() {
    const auto answer = [](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                           bool, const std::string&) {};
#ifdef SHAPE_PictureDownloadAnswer
    sys::ImageDownloader::shared().downloadImage("http://127.0.0.1/a.png",
                                                 sys::ImageDownloadOptions::None, answer);
#else
    sys::ImageDownloader::shared().downloadImage(
        "http://127.0.0.1/a.png", sys::ImageDownloadOptions::None, inSession(answer));
#endif
}

// PictureCacheAnswer refused: conver.*lambda.*BoundStep<void\(\)>
void pictureCacheAnswer() {
#ifdef SHAPE_PictureCacheAnswer
    sys::ImageCache::shared().clearDisk([] {});
#else
    sys::ImageCache::shared().clearDisk(inSession([] {}));
#endif
}

// PageLoadAnswer refused: conver.*lambda.*BoundStep<void\(.*optional<(WebPageLoader::)?Response>
void pageLoadAnswer() {
    const auto answer = [](const std::optional<sys::WebPageLoader::Response>&,
                           const std::optional<sys::Error>&) {};
#ifdef SHAPE_PageLoadAnswer
    sys::HttpPageLoader::shared()->load("http://127.0.0.1/a.html", answer);
#else
    sys::HttpPageLoader::shared()->load("http://127.0.0.1/a.html", inSession(answer));
#endif
}

// KitThroughMemberPointer refused: conver.*lambda.*BoundStep<void\(constValue&\)>
void kitThroughMemberPointer() {
    const auto pay = &sys::AlipayKit::payOrder;
#ifdef SHAPE_KitThroughMemberPointer
    (sys::AlipayKit::shared().*pay)("order", "scheme", [](const sys::Value&) {});
#else
    (sys::AlipayKit::shared().*pay)(
        "order", "scheme", lastingAnswer(LastingStep::KitPaymentAnswer, [](const sys::Value&) {}));
#endif
}

// GeocoderAnswer refused: conver.*lambda.*BoundStep<void\(conststd::vector<Placemark>&
void geocoderAnswer() {
    const auto answer = [](const std::vector<sys::Placemark>&, std::optional<sys::Error>) {};
#ifdef SHAPE_GeocoderAnswer
    sys::Geocoder::create()->reverseGeocodeLocation({}, answer);
#else
    sys::Geocoder::create()->reverseGeocodeLocation({}, inSession(answer));
#endif
}

// ShareKitAnswer refused: conver.*lambda.*BoundStep<void\(SharePlatform,ShareState,
void shareKitAnswer() {
    const auto answer = [](sys::SharePlatform, sys::ShareState, const std::string&) {};
#ifdef SHAPE_ShareKitAnswer
    sys::ShareKit::shared().authorize(sys::SharePlatform{}, answer);
#else
    sys::ShareKit::shared().authorize(sys::SharePlatform{}, inSession(answer));
#endif
}

// TradeKitAnswer refused: conver.*lambda.*BoundStep<void\(\)>
void tradeKitAnswer() {
#ifdef SHAPE_TradeKitAnswer
    sys::TradeKit::shared().asyncInit(
        "key", [] {}, nullptr);
#else
    sys::TradeKit::shared().asyncInit("key", inSession([] {}), nullptr);
#endif
}

// IMClientAnswer refused: conver.*lambda.*BoundStep<void\(constValue&,std::optional<Error>\)>
void imClientAnswer() {
    const auto answer = [](const sys::Value&, std::optional<sys::Error>) {};
#ifdef SHAPE_IMClientAnswer
    sys::IMClient::shared().asyncLogin("name", "secret", answer);
#else
    sys::IMClient::shared().asyncLogin("name", "secret", inSession(answer));
#endif
}

// PlayerAnswer refused: conver.*lambda.*BoundStep<void\(std::optional<Error>\)>
void playerAnswer() {
    const auto answer = [](std::optional<sys::Error>) {};
#ifdef SHAPE_PlayerAnswer
    sys::AudioDeviceService::shared().asyncPlayingWithPath("clip.wav", answer);
#else
    sys::AudioDeviceService::shared().asyncPlayingWithPath("clip.wav", inSession(answer));
#endif
}

// RecordPermissionAnswer refused: conver.*lambda.*BoundStep<void\(bool\)>
void recordPermissionAnswer() {
#ifdef SHAPE_RecordPermissionAnswer
    sys::AudioSession::sharedInstance().requestRecordPermission([](bool) {});
#else
    sys::AudioSession::sharedInstance().requestRecordPermission(inSession([](bool) {}));
#endif
}

// ForgedKey refused: StepKey::StepKey\(\)isprivate|privateconstructorofclassStepKey
void forgedKey() {
#ifdef SHAPE_ForgedKey
    sys::RunLoop::main().post(sys::Bound(sys::StepKey{}, [] {}));
#else
    sys::RunLoop::main().post(Session::current().bind([] {}));
#endif
}

// LastingKeyWithoutLastingAnswer refused: lastingKey(\(LastingStep\))?isa?private
void lastingKeyWithoutLastingAnswer() {
#ifdef SHAPE_LastingKeyWithoutLastingAnswer
    sys::RunLoop::main().post(
        sys::Bound(Session::lastingKey(LastingStep::HeadlessWindowPrint), [] {}));
#else
    sys::RunLoop::main().post(lastingAnswer(LastingStep::HeadlessWindowPrint, [] {}));
#endif
}

// The session's helpers, and a bound step called as it is.
void helpers() {
    postInSession([] {});
    postAfterInSession(1, [] {});
    postLasting(LastingStep::HeadlessWindowPrint, [] {});
    postAfterLasting(LastingStep::HeadlessWindowPrint, 1, [] {});
    timerInSession(1, false, [](sys::Timer&) {});
    const auto bound = inSession([](int) {});
    bound(1);
}

}  // namespace

int main() {
    loopReference();
    loopPointer();
    later(sys::RunLoop::main());
    loopReturned();
    loopTypeAlias();
    loopMemberPointer();
    stdBind();
    ownBind();
    boundStepInStdFunction();
    timerScheduled();
    timerMade();
    workerQueueTask();
    ownWorkerQueueTask();
    pictureLibraryAnswer();
    pictureLoadCompletion();
    pictureRequestAnswer();
    pictureDownloadAnswer();
    pictureCacheAnswer();
    pageLoadAnswer();
    kitThroughMemberPointer();
    geocoderAnswer();
    shareKitAnswer();
    tradeKitAnswer();
    imClientAnswer();
    playerAnswer();
    recordPermissionAnswer();
    forgedKey();
    lastingKeyWithoutLastingAnswer();
    helpers();
}
