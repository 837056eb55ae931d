// Compiled once per shape (-DSHAPE_<name>) by the CTest entries in CMakeLists.txt: each shape
// must be refused by the compiler, and `Accepted` must compile, which shows the refusals come
// from the rule and not from a broken file.

#include <functional>
#include <memory>
#include <optional>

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
#include "platform/uikit/PhotoLibrary.h"

namespace {

void nothing() {}

#if defined(SHAPE_LoopReference)
void shape() {
    auto& loop = sys::RunLoop::main();
    loop.post([] {});
}
#elif defined(SHAPE_LoopPointer)
void shape() {
    sys::RunLoop* loop = &sys::RunLoop::main();
    loop->postAfter(1, [] {});
}
#elif defined(SHAPE_LoopParameter)
void later(sys::RunLoop& loop) {
    loop.postAt(1, [] {});
}
void shape() {
    later(sys::RunLoop::main());
}
#elif defined(SHAPE_LoopReturned)
sys::RunLoop& theLoop() {
    return sys::RunLoop::main();
}
void shape() {
    theLoop().post([] {});
}
#elif defined(SHAPE_LoopTypeAlias)
using Loop = sys::RunLoop;
void shape() {
    Loop::main().post([] {});
}
#elif defined(SHAPE_LoopMemberPointer)
void shape() {
    const auto post = &sys::RunLoop::post;
    (sys::RunLoop::main().*post)([] {});
}
#elif defined(SHAPE_StdBind)
void shape() {
    sys::RunLoop::main().post(std::bind(&nothing));
}
#elif defined(SHAPE_OwnBind)
struct Binder {
    template <class Step>
    auto bind(Step step) const {
        return step;
    }
};
void shape() {
    sys::RunLoop::main().post(Binder{}.bind([] {}));
}
#elif defined(SHAPE_BoundStepInStdFunction)
void shape() {
    const std::function<void()> step = inSession([] {});
    sys::RunLoop::main().post(step);
}
#elif defined(SHAPE_TimerScheduled)
void shape() {
    sys::Timer::scheduled(1, true, [](sys::Timer&) {});
}
#elif defined(SHAPE_TimerMade)
void shape() {
    std::make_shared<sys::Timer>(1, true, [](sys::Timer&) {})->fire();
}
#elif defined(SHAPE_WorkerQueueTask)
void shape() {
    sys::DispatchQueue::global().async([] {});
}
#elif defined(SHAPE_OwnWorkerQueueTask)
void shape() {
    sys::DispatchQueue queue;
    queue.async(std::bind(&nothing));
}
#elif defined(SHAPE_PictureLibraryAnswer)
void shape() {
    sys::PhotoLibrary::shared().saveImage(nullptr, [](std::optional<sys::Error>) {});
}
#elif defined(SHAPE_KitThroughMemberPointer)
void shape() {
    const auto pay = &sys::AlipayKit::payOrder;
    (sys::AlipayKit::shared().*pay)("order", "scheme", [](const sys::Value&) {});
}
#elif defined(SHAPE_GeocoderAnswer)
void shape() {
    sys::Geocoder::create()->reverseGeocodeLocation(
        {}, [](const std::vector<sys::Placemark>&, std::optional<sys::Error>) {});
}
#elif defined(SHAPE_ShareKitAnswer)
void shape() {
    sys::ShareKit::shared().authorize(
        sys::SharePlatform{}, [](sys::SharePlatform, sys::ShareState, const std::string&) {});
}
#elif defined(SHAPE_TradeKitAnswer)
void shape() {
    sys::TradeKit::shared().asyncInit(
        "key", [] {}, nullptr);
}
#elif defined(SHAPE_IMClientAnswer)
void shape() {
    sys::IMClient::shared().asyncLogin("name", "secret",
                                       [](const sys::Value&, std::optional<sys::Error>) {});
}
#elif defined(SHAPE_PlayerAnswer)
void shape() {
    sys::AudioDeviceService::shared().asyncPlayingWithPath("clip.wav",
                                                           [](std::optional<sys::Error>) {});
}
#elif defined(SHAPE_RecordPermissionAnswer)
void shape() {
    sys::AudioSession::sharedInstance().requestRecordPermission([](bool) {});
}
#elif defined(SHAPE_ForgedKey)
void shape() {
    sys::RunLoop::main().post(sys::Bound(sys::StepKey{}, [] {}));
}
#elif defined(SHAPE_LastingKeyWithoutLastingAnswer)
void shape() {
    sys::RunLoop::main().post(
        sys::Bound(Session::lastingKey(LastingStep::HeadlessWindowPrint), [] {}));
}
#elif defined(SHAPE_Accepted)
void shape() {
    auto& loop = sys::RunLoop::main();
    loop.post(inSession([] {}));
    loop.postAfter(1, Session::current().bind([] {}));
    loop.postAt(1, lastingAnswer(LastingStep::HeadlessWindowPrint, [] {}));
    postInSession([] {});
    postAfterInSession(1, [] {});
    postLasting(LastingStep::HeadlessWindowPrint, [] {});
    postAfterLasting(LastingStep::HeadlessWindowPrint, 1, [] {});
    timerInSession(1, false, [](sys::Timer&) {});
    sys::Timer::scheduled(1, false, inSession([](sys::Timer&) {}));
    sys::DispatchQueue::global().async(inSession([] {}));
    sys::PhotoLibrary::shared().saveImage(nullptr, inSession([](std::optional<sys::Error>) {}));
    const auto pay = &sys::AlipayKit::payOrder;
    (sys::AlipayKit::shared().*pay)(
        "order", "scheme", lastingAnswer(LastingStep::KitPaymentAnswer, [](const sys::Value&) {}));
    sys::TradeKit::shared().asyncInit("key", inSession([] {}), nullptr);
    sys::AudioSession::sharedInstance().requestRecordPermission(inSession([](bool) {}));
    const auto bound = inSession([](int) {});
    bound(1);
}
#else
#error "no shape chosen"
#endif

}  // namespace

int main() {
    shape();
}
