#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Object.h"
#include "summon/CallView.h"
#include "summon/GoddessSelectView.h"
#include "summon/MensDemandView.h"

namespace sys {
class ProgressHUD;
}
class GoddessSelectedModel;
class SmsListVC;

// A man's summon of goddesses, from the tap on the floating summon button to the first
// messages of the chat with the goddess he chose. It owns the button, the request panel, the
// choice sheet and the timers: the upload of the request, a poll of the answers every 5 s,
// the reveal of one more answering goddess every 2 s (six at most) and a 180-second
// countdown. The men's tab bar makes the one manager (with std::make_shared) and shows its
// button. Main thread only.
class CallManager : public sys::Object,
                    public std::enable_shared_from_this<CallManager>,
                    public CallViewDelegate,
                    public MensDemandViewDelegate,
                    public GoddessSelectedViewDelegate {
public:
    // The summon state.
    enum Type : std::int64_t { Idle = 0, Calling = 1, Chosen = 2 };

    static constexpr double kPollInterval = 5;
    static constexpr double kRevealInterval = 2;
    static constexpr double kCountdownInterval = 1;
    static constexpr double kMascotInterval = 3;
    static constexpr std::int64_t kCountdownSeconds = 180;
    static constexpr std::size_t kMaxGoddesses = 6;
    // After the choice: the greeting, the request message (that much after the greeting), the
    // confirmation request and the reset.
    static constexpr double kGreetingDelay = 1;
    static constexpr double kRequestMessageDelay = 1;
    static constexpr double kConfirmDelay = 3;
    static constexpr double kResetDelay = 5;
    static constexpr double kButtonSize = 48;
    static constexpr const char* kTimeoutMessage = "召唤女神超时，已自动关闭";
    static constexpr const char* kGreeting = "我选了你哦，拜托帮我挑件衣服呗";
    static constexpr const char* kLabelMessagePrefix = "我想买件：";

    CallManager() = default;
    ~CallManager() override;

    // A new 48-point button at the origin, dressed and reporting to the manager; it is the
    // manager's button from now on.
    std::shared_ptr<CallView> callView();

    // State 0: the request panel; 1: the choice sheet; 2: back to the chat with the chosen
    // goddess (nothing is sent again).
    void callViewClicked() override;
    // The confirmed request: the upload.
    void mensSelectedWithDefaultTitle(const std::string& title) override;
    void mensSelectedWithRecord(const sys::Data& data, const std::string& time) override;
    // The choice: the chat opens with its opening messages, the service hears of it 3 s later
    // and the summon resets 5 s later.
    void goddessSelectedWithGoddess(const std::shared_ptr<GoddessSelectedModel>& goddess) override;

    // A logout or another sign-in: the summon resets and its delayed steps are dropped.
    void userExit();
    // Back from the background: the ring turns again.
    void appBecomeActivity();

    Type type() const { return type_; }
    Type callType() const { return type_; }
    const std::vector<std::shared_ptr<GoddessSelectedModel>>& godessArray() const {
        return godessArray_;
    }
    const std::vector<std::shared_ptr<GoddessSelectedModel>>& displayArray() const {
        return displayArray_;
    }
    const std::shared_ptr<sys::Timer>& requestTimer() const { return requestTimer_; }
    const std::shared_ptr<sys::Timer>& numberTimer() const { return numberTimer_; }
    const std::shared_ptr<sys::Timer>& invalidTimer() const { return invalidTimer_; }
    const std::shared_ptr<sys::Timer>& animationTimer() const { return animationTimer_; }
    const std::shared_ptr<GoddessSelectedModel>& selectGoddess() const { return selectGoddess_; }
    const std::shared_ptr<CallView>& currentCallView() const { return callView_; }
    const std::shared_ptr<MensDemandView>& mensDemainView() const { return mensDemainView_; }
    const std::shared_ptr<GoddessSelectView>& goddessSelectView() const {
        return goddessSelectView_;
    }
    const std::optional<sys::Data>& recordData() const { return recordData_; }
    const std::string& timespan() const { return timespan_; }
    const std::string& selectedWords() const { return selectedWords_; }
    // Seconds left before an unanswered summon closes.
    std::int64_t invalidTime() const { return invalidTime_; }

    // The mascot's blink every 3 s (nothing starts it today).
    void startAnimating();
    void stopAnimating();

protected:
    // Resets and observes the logout, the sign-in and the return to the foreground.
    void afterInit() override;

private:
    using Completion = std::function<void(bool success)>;

    void reset();
    void cleanSubViews();
    void ininializeCallView();
    void refreshTimerControl();
    void setType(Type type);
    void showMensDemainView();
    void showGoddessView();
    void requestForGoddessList(std::optional<std::string> title, std::optional<sys::Data> recording,
                               std::optional<std::string> time, Completion block);
    void startRequestGoddessList();
    void stopRequestGoddessList();
    void requestGoddessList();
    void startRefreshGoddessNumber();
    void stopRefreshGoddessNumber();
    void refreshViewWithNewGoddess();
    void startInvalidControl();
    void stopInvalidControl();
    void invalidTimeChanged();
    void imageAnimation();
    void chatWithGoddess();
    void sendMessage(const std::shared_ptr<SmsListVC>& chat);
    void requestForCallSuccess(const std::shared_ptr<GoddessSelectedModel>& goddess);
    // Starts `timer` repeating on the main run loop, reaching the manager while it lives;
    // nothing while it runs.
    void startTimer(std::shared_ptr<sys::Timer>& timer, double interval,
                    void (CallManager::*tick)());
    static void stopTimer(std::shared_ptr<sys::Timer>& timer);
    // Runs `step` `seconds` from now unless the user logs out first.
    void later(double seconds, std::function<void(CallManager&)> step);
    void cancelDelayedSteps();

    Type type_ = Idle;
    std::vector<std::shared_ptr<GoddessSelectedModel>> godessArray_;
    std::vector<std::shared_ptr<GoddessSelectedModel>> displayArray_;
    std::shared_ptr<sys::Timer> requestTimer_;
    std::shared_ptr<sys::Timer> numberTimer_;
    std::shared_ptr<sys::Timer> invalidTimer_;
    std::shared_ptr<sys::Timer> animationTimer_;
    std::shared_ptr<GoddessSelectedModel> selectGoddess_;
    std::shared_ptr<CallView> callView_;
    std::shared_ptr<MensDemandView> mensDemainView_;
    std::shared_ptr<GoddessSelectView> goddessSelectView_;
    std::optional<sys::Data> recordData_;
    std::string timespan_;
    std::string selectedWords_;
    std::int64_t invalidTime_ = kCountdownSeconds;
    std::weak_ptr<sys::ProgressHUD> uploadHud_;
    std::vector<sys::RunLoop::TaskId> delayedSteps_;
    // Counts the resets: a poll's answers count only for the summon that asked for them.
    std::uint64_t summon_ = 0;
};
