/*
 * Keeps the state of one process-wide application object and turns platform happenings into calls
 * on its delegate, notifications and input to windows. Lifecycle methods change the state, tell
 * the delegate, then post the matching notification; becoming active or entering the background
 * first passes through the state in between. Touches are given a target when the finger goes down
 * (views, status bar or keyboard), and the later move and lift follow that target. Windows are
 * held as bare pointers, so they must be registered and unregistered in step with their lifetime.
 * URL openings and notification requests are just recorded for later reading.
 */
#include "platform/uikit/Application.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

// The device until the running app adopts the machine it runs on; tests keep these.
constexpr const char* kPinnedSystemVersion = "9.3";
constexpr const char* kDefaultDeviceModel = "iPhone";
constexpr const char* kPinnedDeviceMachine = "iPhone8,1";

// The scheme of a URL text in lower case ("" when it has none).
std::string schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        // std::isalnum and std::tolower are undefined for negative values, which a plain char can
        // hold for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme.push_back(static_cast<char>(std::tolower(u)));
    }
    return scheme;
}

void warnWithChildren(ViewController& controller) {
    controller.didReceiveMemoryWarning();
    // Walks a copy of the list, so a controller that adds or removes children while it handles the
    // warning does not invalidate the loop.
    for (const auto& child : std::vector(controller.childViewControllers()))
        warnWithChildren(*child);
}

// A root screen, its children and the chain of screens it presents.
void warnControllers(const std::shared_ptr<ViewController>& root) {
    // A null root, as of a window without a controller, ends the loop at once. The next presented
    // screen is read after the current one has handled its warning.
    for (auto c = root; c; c = c->presentedViewController()) warnWithChildren(*c);
}

// The text input taking typed text now, if any.
template <typename Fn>
void withTextInput(Fn&& fn) {
    // Fn must accept both input types, hence the generic lambdas of the callers. With no first
    // responder, or one of another type, both casts give null and nothing is called.
    Responder* responder = Responder::currentFirstResponder();
    if (auto* field = dynamic_cast<TextField*>(responder)) {
        fn(*field);
    } else if (auto* view = dynamic_cast<TextView*>(responder)) {
        fn(*view);
    }
}

}  // namespace

Application& Application::shared() {
    // Never destroyed: windows and screens reach it until the very end of the process.
    static NoDestructor<Application> app;
    // The static initializer runs once, so the reset is registered a single time however often
    // shared() is called.
    static const bool registered = (TestReset::add([] { app->resetForTesting(); }), true);
    (void)registered;
    return *app;
}

Application::DeviceIdentity Application::machineIdentity() {
    utsname names{};
    // If uname fails, the release is empty and the machine stays the pinned one.
    if (uname(&names) != 0) return {"", kPinnedDeviceMachine};
    return {names.release, names.machine};
}

Application::Application()
    : systemVersion_(kPinnedSystemVersion),
      deviceModel_(kDefaultDeviceModel),
      deviceMachine_(kPinnedDeviceMachine) {}

void Application::adoptMachineIdentity(const DeviceIdentity& identity) {
    // deviceModel_ is left alone, so it can still say "iPhone" beside a machine such as "x86_64".
    systemVersion_ = Config::shared().systemVersion();
    deviceMachine_ = identity.machine;
}

int Application::main(const DelegateFactory& delegateFactory, Value launchOptions) {
    Application& app = shared();
    // An empty factory gives a null delegate, which launch() accepts. The launch answer does not
    // decide whether the loop runs.
    app.launch(delegateFactory ? delegateFactory() : nullptr, std::move(launchOptions));
    // Tells terminate() that there is a loop to stop. After a bare launch() it stays false and
    // terminate() leaves the run loop alone.
    app.runningMain_ = true;
    RunLoop::main().run();
    app.runningMain_ = false;
    return 0;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, Value launchOptions) {
    // Before anything reads or writes the sandbox: temporary files of atomic writes that a
    // killed process left behind.
    removeStaleTemporaryFiles(Paths::root());
    delegate_ = std::move(delegate);
    launchOptions_ = std::move(launchOptions);
    // The state begins as Active. Without this step becomeActive() below would return early, and
    // neither the delegate nor the observers would hear of the activation.
    state_ = ApplicationState::Inactive;
    // The local copy keeps the delegate alive through its own callback, even if that callback
    // calls setDelegate(). The other callbacks here do the same.
    const auto keep = delegate_;
    const bool launched = keep ? keep->didFinishLaunching(*this, launchOptions_) : true;
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return launched;
}

std::shared_ptr<const void> Application::asObject() const {
    // The aliasing constructor with an empty owner: get() answers this, but use_count() is 0 and
    // no release ever deletes the application.
    return std::shared_ptr<const void>(std::shared_ptr<const void>(), this);
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().post(name, asObject());
}

// ---- State

void Application::becomeActive() {
    // From Background this leaves the state Inactive and the foreground callbacks done, so the
    // code below continues as from any inactive state.
    if (state_ == ApplicationState::Background) enterForeground();
    // Checked after the foreground step, because the delegate may already have activated the
    // application during it.
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (const auto keep = delegate_) keep->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    // Set before the callback: despite the "will" in its name, the delegate already reads Inactive
    // there.
    state_ = ApplicationState::Inactive;
    if (const auto keep = delegate_) keep->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    // Does nothing unless active, so an inactive application hears just of the background, an
    // active one of both steps.
    resignActive();
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (const auto keep = delegate_) keep->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // Coming to the foreground ends in Inactive; it takes becomeActive() to go further.
    state_ = ApplicationState::Inactive;
    if (const auto keep = delegate_) keep->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    // The flag is set before the callbacks, so a delegate that calls terminate() again from
    // applicationWillTerminate returns here instead of recursing.
    if (std::exchange(terminated_, true)) return;
    if (const auto keep = delegate_) keep->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
    // Changed after the callbacks, unlike in the other transitions: the delegate still sees the
    // state the application ended in. No background callback is sent.
    state_ = ApplicationState::Background;
    if (runningMain_) RunLoop::main().stop();
}

void Application::receiveMemoryWarning() {
    if (const auto keep = delegate_) keep->applicationDidReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
    // windows() hands out owning pointers, so a window released by one of its screens during the
    // warning stays valid until the loop is done.
    for (const auto& window : windows()) warnControllers(window->rootViewController());
}

bool Application::receiveOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const Value& annotation) {
    const auto keep = delegate_;
    // Without a delegate the URL counts as not handled.
    return keep && keep->openURL(*this, url, sourceApplication, annotation);
}

void Application::receiveDeviceToken(const Data& token) {
    if (const auto keep = delegate_) keep->didRegisterForRemoteNotifications(*this, token);
}

void Application::failToRegisterForRemoteNotifications(const Error& error) {
    if (const auto keep = delegate_) keep->didFailToRegisterForRemoteNotifications(*this, error);
}

void Application::receiveRemoteNotification(const Value& payload) {
    if (const auto keep = delegate_) keep->didReceiveRemoteNotification(*this, payload);
}

void Application::receiveLocalNotification(const LocalNotification& note) {
    if (const auto keep = delegate_) keep->didReceiveLocalNotification(*this, note);
}

// ---- Windows

void Application::registerWindow(Window* window) {
    // Stores a bare pointer that windows() later dereferences, so unregisterWindow() must run
    // before the window's memory goes.
    shared().windows_.push_back(window);
}

void Application::unregisterWindow(Window* window) {
    Application& app = shared();
    std::erase(app.windows_, window);
    // Keeps keyWindow() from following a dead pointer. No other window becomes key in its place.
    if (app.keyWindow_ == window) app.keyWindow_ = nullptr;
}

std::shared_ptr<Window> Application::keyWindow() const {
    if (!keyWindow_) return nullptr;
    // lock() gives null when no shared_ptr owns the window, as while it is being constructed or
    // destroyed.
    return std::static_pointer_cast<Window>(keyWindow_->weak_from_this().lock());
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> live;
    for (Window* window : windows_)
        if (auto shared = std::static_pointer_cast<Window>(window->weak_from_this().lock()))
            live.push_back(std::move(shared));
    // Stability keeps the registration order within a level: A, B and C registered with levels 0,
    // 1000 and 0 come out as A, C, B.
    std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        return a->windowLevel() < b->windowLevel();
    });
    return live;
}

void Application::setKeyWindow(Window* window) {
    // Null clears the key window; a window that is not registered is ignored and the present one
    // stays.
    if (!window || std::find(windows_.begin(), windows_.end(), window) != windows_.end())
        keyWindow_ = window;
}

// ---- Look

void Application::setStatusBarHidden(bool hidden, bool animated) {
    (void)animated;
    statusBarHidden_ = hidden;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    (void)animated;
    statusBarStyle_ = style;
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return {0, 0, Screen::main().bounds().width(), kStatusBarHeight};
}

// ---- Opening URLs

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    // An override beats the built-in list in both directions: setting "tel" to false makes tel:
    // URLs refused.
    if (const auto it = schemeOverrides_.find(scheme); it != schemeOverrides_.end())
        return it->second;
    static const char* const kSystemSchemes[] = {"http", "https",  "tel",
                                                 "sms",  "mailto", "app-settings"};
    return std::any_of(std::begin(kSystemSchemes), std::end(kSystemSchemes),
                       [&](const char* s) { return scheme == s; });
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // The opening is nothing more than this record; a refused URL leaves no trace and a repeated
    // one is listed again.
    openedURLs_.push_back(url);
    return true;
}

void Application::setURLSchemeAvailableForTesting(std::string scheme, bool available) {
    // Lookups use the lower-case result of schemeOf(), so a key stored as "MyApp" would never be
    // found.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    schemeOverrides_[std::move(scheme)] = available;
}

// ---- Notifications

void Application::registerUserNotificationSettings(UserNotificationSettings settings) {
    settingsRequests_.push_back(std::move(settings));
    // Posted, so the delegate hears after the caller has returned. The delegate and the settings
    // are read when the task runs, and the answer carries currentSettings_, not the requested
    // ones.
    RunLoop::main().post(unbound([] {
        Application& app = Application::shared();
        if (const auto keep = app.delegate_)
            keep->didRegisterUserNotificationSettings(app, app.currentSettings_);
    }));
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    registeredForRemote_ = true;
    requestedRemoteTypes_ = types;
}

void Application::scheduleLocalNotification(LocalNotification note) {
    // Sets no timer; the note waits in the list until cancelAllLocalNotifications() clears it.
    scheduled_.push_back(std::move(note));
}

void Application::presentLocalNotificationNow(LocalNotification note) {
    // A list of its own, which cancelAllLocalNotifications() does not touch.
    presented_.push_back(std::move(note));
}

std::shared_ptr<ScrollView> Application::tapStatusBar() {
    const auto window = keyWindow();
    if (!window || statusBarHidden_ || isIgnoringInteractionEvents()) return nullptr;
    // All candidates are gathered before one moves, because two of them mean that neither scrolls.
    std::vector<std::shared_ptr<ScrollView>> answering;
    for (const auto& scroll : window->findAll<ScrollView>()) {
        if (!scroll->scrollsToTop() || !scroll->isVisibleInHierarchy()) continue;
        // Both rectangles must be in the window's coordinates; a scroll view moved wholly off the
        // window, such as a page to the side, drops out.
        if (scroll->convertRect(scroll->bounds(), window.get()).intersects(window->bounds()))
            answering.push_back(scroll);
    }
    // The size test comes first, so front() is not called on an empty vector.
    if (answering.size() != 1 || !answering.front()->scrollToTop()) return nullptr;
    return answering.front();
}

// ---- The window's events

std::shared_ptr<Window> Application::windowAt(Point screenPoint) const {
    const auto all = windows();
    // Walks from the highest level down; of two overlapping windows on one level, the later
    // registered wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->frame().contains(screenPoint)) return *it;
    }
    return nullptr;
}

bool Application::touchDown(Point screenPoint) {
    EventDispatch& dispatch = EventDispatch::sharedInstance();
    // One touch is followed at a time: a new finger cancels the touch still running in the views.
    if (dispatch.isTouching()) dispatch.touchCancel();
    // Reset ahead of the early return, so that a target left from an earlier touch cannot claim
    // this finger's lift.
    touchTarget_ = TouchTarget::Views;
    if (isIgnoringInteractionEvents()) return false;
    const Keyboard& keyboard = Keyboard::sharedInstance();
    // The keyboard is asked before the status bar and the windows. A touch on its frame that hits
    // no key is still taken and does not reach the views below.
    if (keyboard.isVisible() && keyboard.frame().contains(screenPoint)) {
        touchTarget_ = TouchTarget::Keyboard;
        keyDown_ = keyboard.keyAt(screenPoint);
        return true;
    }
    const auto window = windowAt(screenPoint);
    // A window at the status bar's level or above (a banner over the bar) takes its touches.
    const bool overStatusBar = window && window->windowLevel() >= Window::kLevelStatusBar;
    if (!overStatusBar && statusBarFrame().contains(screenPoint)) {
        touchTarget_ = TouchTarget::StatusBar;
        return true;
    }
    return window && dispatch.touchDown(window, screenPoint) != nullptr;
}

void Application::touchMove(Point screenPoint) {
    // Status bar and keyboard touches ignore movement; for them the places of going down and
    // lifting count.
    if (touchTarget_ == TouchTarget::Views) EventDispatch::sharedInstance().touchMove(screenPoint);
}

void Application::touchUp(Point screenPoint) {
    // The target is back to Views before anything is delivered, so a handler that starts a new
    // touch does not have its target overwritten afterwards.
    const TouchTarget target = std::exchange(touchTarget_, TouchTarget::Views);
    switch (target) {
        case TouchTarget::Views:
            EventDispatch::sharedInstance().touchUp(screenPoint);
            break;
        case TouchTarget::StatusBar:
            if (statusBarFrame().contains(screenPoint)) tapStatusBar();
            break;
        case TouchTarget::Keyboard: {
            const auto key = std::exchange(keyDown_, std::nullopt);
            // Sliding to another key before lifting presses neither. An empty keyDown_ is ruled
            // out first, since *key needs a value.
            if (key && Keyboard::sharedInstance().keyAt(screenPoint) == key) Keyboard::press(*key);
            break;
        }
    }
}

void Application::scrollWheel(Point screenPoint, Point delta) {
    const auto window = windowAt(screenPoint);
    if (!window || isIgnoringInteractionEvents()) return;
    // Starts at the deepest view hit and climbs, so an inner scroll view gets the wheel before the
    // one around it.
    for (ViewPtr v = window->hitTest(window->convertPointFrom(screenPoint, nullptr)); v;
         v = v->superview()) {
        auto* scroll = dynamic_cast<ScrollView*>(v.get());
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const Point now = scroll->contentOffset();
        const Point next = scroll->clampedContentOffset({now.x + delta.x, now.y + delta.y});
        // A scroll view already at its end passes the wheel outward: at offset 100 of at most 100,
        // a delta of 30 is clamped back to 100 and the parent is tried.
        if (next == now) continue;
        scroll->setContentOffset(next);
        return;
    }
}

void Application::insertText(const std::string& text) {
    withTextInput([&](auto& input) { input.insertText(text); });
}

void Application::deleteBackward() {
    withTextInput([](auto& input) { input.deleteBackward(); });
}

void Application::endIgnoringInteractionEvents() {
    // An end without a begin is dropped. At -1 the next begin would only reach 0, and events would
    // not be ignored.
    if (ignoring_ > 0) --ignoring_;
}

// ---- Tests

void Application::resetForTesting() {
    // Restores the fields to their starting values, so a new field needs its line here too.
    // windows_ is kept, as its entries leave through unregisterWindow().
    delegate_.reset();
    terminated_ = false;
    touchTarget_ = TouchTarget::Views;
    keyDown_.reset();
    launchOptions_ = Value();
    state_ = ApplicationState::Active;
    keyWindow_ = nullptr;
    badge_ = 0;
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    networkIndicator_ = false;
    openedURLs_.clear();
    schemeOverrides_.clear();
    settingsRequests_.clear();
    currentSettings_ = {};
    registeredForRemote_ = false;
    requestedRemoteTypes_ = 0;
    scheduled_.clear();
    presented_.clear();
    ignoring_ = 0;
    systemVersion_ = kPinnedSystemVersion;
    deviceModel_ = kDefaultDeviceModel;
    deviceMachine_ = kPinnedDeviceMachine;
}

}  // namespace sys
