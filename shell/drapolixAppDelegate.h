#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/Session.h"
#include "shell/AppDelegate.h"

class HomeManagerView;
class HomeVC;
class QYRecordAudio;

// Vibration and sound of new-message alerts; filled with YES at start-up only when missing.
inline constexpr const char* kConfigShakeKey = "CONFIG_SHAKE";
inline constexpr const char* kConfigVoiceKey = "CONFIG_VOICE";
// Written the first time the push invitation runs.
inline constexpr const char* kFirstPushKey = "first_push";

// The product's application delegate: the start-up sequence, the role homes and their tab
// bars, the login screen after a logout, and the invitation to allow notifications.
class drapolixAppDelegate : public AppDelegate {
public:
    static constexpr double kPushInvitationDelay = 3;
    static constexpr std::size_t kImageCacheMemoryLimit = 100;
    static constexpr std::uint64_t kImageCacheDiskLimit = 209715200;
    static constexpr const char* kPushMessagePath = "/api/config/config_msg";
    static constexpr const char* kDefaultMensPushMessage =
        "点击【好】开启推送，才不会错过和女神搭配师的私聊哦！！";
    static constexpr const char* kDefaultGoddessPushMessage =
        "点击【好】开启推送，才能收到奖励通知，和男僧无障碍沟通~";

    bool didFinishLaunching(sys::Application& app, const sys::Value& launchOptions) override;

    // Offered, in turn, to the share kit, the trade kit, the launch router and the payment
    // manager, whatever each answers; always YES.
    bool openURL(sys::Application& app, const std::string& url,
                 const std::string& sourceApplication, const sys::Value& annotation) override;
    void didRegisterForRemoteNotifications(sys::Application& app,
                                           const sys::Data& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(sys::Application& app,
                                                 const sys::Error& error) override;
    // Push-service payloads go to the push glue, all others to the IM glue.
    void didReceiveRemoteNotification(sys::Application& app, const sys::Value& payload) override;
    void didReceiveLocalNotification(sys::Application& app,
                                     const sys::LocalNotification& note) override;
    void applicationDidReceiveMemoryWarning(sys::Application& app) override;
    // The app's end, on every way of ending (sys::Application::terminate): every service that
    // owns a thread is stopped here, in order, and its threads joined, so that none runs once
    // main returns and the statics are destroyed. See stopServices().
    void applicationWillTerminate(sys::Application& app) override;

    // Installs the login screen alone on the window (the window starts over: nothing of the
    // session before stays on it); also what a logout leads to.
    void showUserGuide();
    // Install the men's (gender 1) or the goddesses' home; isFirstStart is true only at launch.
    // Under another session than the screens on the window (after a sign-in), the window starts
    // over as for the login screen, the role's bar put back in front.
    void onUserGuideFinishedIsFirstStart(bool isFirstStart);
    void onGoddessGuideFinishedIsFirstStart(bool isFirstStart);

    // The first time: "first_push" is recorded and, only when notifications are off, an alert
    // with the service's texts asks before registering (when they are on, nothing is registered
    // in that run). Later: registers directly.
    void requestForPushPermisson();
    void registerRemoteNotification();

    // The role tab bar lying over the window; none until a role home is installed.
    std::shared_ptr<HomeManagerView> managerView() const { return managerView_; }
    // A recorder kept for whoever sets one; the recorder is a process-long singleton, so this
    // only points at it. Nothing sets it yet.
    QYRecordAudio* recordAudio() const { return recordAudio_; }
    void setRecordAudio(QYRecordAudio* recorder) { recordAudio_ = recorder; }

private:
    // The outside services and the app's own managers, in the order they must start.
    void startServices(const sys::Value& launchOptions);
    // Every owner of a thread, in the order it must stop: the users of the others first.
    static void stopServices();
    void installRoleHome(std::shared_ptr<HomeVC> home, bool barIsOfRole,
                         const std::function<std::shared_ptr<HomeManagerView>()>& roleBar,
                         bool isFirstStart);
    void showPushInvitation(const sys::Value& reply);
    std::shared_ptr<drapolixAppDelegate> self();

    std::shared_ptr<HomeManagerView> managerView_;
    QYRecordAudio* recordAudio_ = nullptr;
    // The session the window's screens were installed under.
    std::optional<Session> windowSession_;
};
