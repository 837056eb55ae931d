/*
 * Drives a summon through three states. A tap while idle opens the request panel, and a successful
 * upload starts a poll, a countdown and a reveal timer that run side by side. The poll only
 * replaces godessArray_; each reveal tick takes one entry from there to the button, the badge and
 * displayArray_, which feeds the choice sheet. A choice stops these timers and queues the
 * greeting, the request message, the confirmation and the reset as delayed steps. Timeout, choice
 * and session end all finish in reset(), which raises summon_ so that replies to an older poll are
 * dropped.
 */
#include "summon/CallManager.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "chat/ChatPermission.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GoddessSelectedModel.h"
#include "summon/RootNavigation.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

// A sheet lies in the key window just below the screen until it slides up.
void layBelowScreen(const std::shared_ptr<sys::View>& sheet) {
    // The sheets are created with the window's bounds, so moving the centre down by the full
    // height puts the top edge on the window's bottom edge: at a height of 800, centre y goes from
    // 400 to 1200 and the frame starts at 800.
    const sys::Point centre = sheet->center();
    sheet->setCenter({centre.x, centre.y + sheet->frame().height()});
    if (const auto window = appKeyWindow()) window->addSubview(sheet);
}

}  // namespace

CallManager::~CallManager() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    for (auto* timer : {&requestTimer_, &numberTimer_, &invalidTimer_, &animationTimer_}) {
        stopTimer(*timer);
    }
    cancelDelayedSteps();
}

void CallManager::afterInit() {
    sys::Object::afterInit();
    // This runs before callView() has made a button, so the functions that reset() calls check
    // callView_ first.
    reset();
    const std::weak_ptr<CallManager> weakSelf = shared_from_this();
    auto& centre = sys::NotificationCenter::defaultCenter();
    // The button outlives every session: a summon ends with its man's, also when another man
    // signs in without a logout between.
    for (const char* sessionEnds : {UserCenterLogoutNotification, UserCenterLoginNotification}) {
        centre.addObserver(static_cast<const void*>(this), sessionEnds,
                           [weakSelf](const sys::Notification&) {
                               if (const auto self = weakSelf.lock()) self->userExit();
                           });
    }
    centre.addObserver(static_cast<const void*>(this), kAppDidBecomeActiveNotification,
                       [weakSelf](const sys::Notification&) {
                           if (const auto self = weakSelf.lock()) self->appBecomeActivity();
                       });
}

std::shared_ptr<CallView> CallManager::callView() {
    callView_ = sys::View::make<CallView>(sys::Rect{0, 0, kButtonSize, kButtonSize});
    ininializeCallView();
    callView_->setDelegate(shared_from_this());
    return callView_;
}

void CallManager::ininializeCallView() {
    if (!callView_) return;
    // Also runs on a reset: it puts the mascot back in place of the last revealed goddess's avatar
    // and hides the badge, whose text cleanSubViews() has emptied by then.
    callView_->profileView()->setImage(sys::Image::named("icon_manager_vadu"));
    callView_->circleView()->setImage(sys::Image::named("icon_manager_bg"));
    callView_->goddessNumber()->setHidden(true);
    callView_->transformAnimationStart();
}

// ---- State.

void CallManager::reset() {
    ++summon_;
    // Apart from its initial value, the countdown is refilled only here; startInvalidControl()
    // doesn't set it, so a new summon depends on the reset before it to begin at 180.
    invalidTime_ = kCountdownSeconds;
    godessArray_.clear();
    setType(Idle);
    cleanSubViews();
    ininializeCallView();
}

void CallManager::cleanSubViews() {
    // The window holds the sheets too, so they are taken out of it first; dropping the pointers
    // alone would leave them on screen.
    if (goddessSelectView_) goddessSelectView_->removeFromSuperview();
    if (mensDemainView_) mensDemainView_->removeFromSuperview();
    // The badge text is the reveal's counter, so emptying it makes the next summon start again at
    // the first goddess.
    if (callView_) callView_->goddessNumber()->setText("");
    godessArray_.clear();
    displayArray_.clear();
    mensDemainView_ = nullptr;
    selectGoddess_ = nullptr;
    goddessSelectView_ = nullptr;
    selectedWords_.clear();
    recordData_.reset();
    timespan_.clear();
}

void CallManager::setType(Type type) {
    type_ = type;
    refreshTimerControl();
}

void CallManager::refreshTimerControl() {
    // In Chosen the countdown has to stop as well, otherwise it could run out and reset the summon
    // while the opening messages are still to be sent. Entering Calling starts no timer here: the
    // upload's success handler has already done so.
    if (type_ == Idle || type_ == Chosen) {
        stopRequestGoddessList();
        stopInvalidControl();
        stopRefreshGoddessNumber();
    } else if (type_ == Calling) {
        stopAnimating();
    }
}

void CallManager::userExit() {
    // reset() leaves delayed steps alone, being itself the last of them after a choice. A
    // session's end has to cancel them here, or a greeting could still go out afterwards.
    cancelDelayedSteps();
    // An expired login reaches here without the upload's answer: its HUD goes with the summon.
    if (const auto hud = uploadHud_.lock()) hud->hide(false);
    reset();
}

void CallManager::appBecomeActivity() {
    if (callView_) callView_->transformAnimationStart();
}

// ---- The button.

void CallManager::callViewClicked() {
    switch (type_) {
        case Idle:
            showMensDemainView();
            break;
        case Calling:
            showGoddessView();
            break;
        case Chosen:
            // The chat is opened again where it is; its opening messages went out once.
            if (selectGoddess_) ChatPermission::chatWithUser(*selectGoddess_);
            break;
    }
}

void CallManager::showMensDemainView() {
    // The panel is built on the first tap and kept until a reset, so a later tap shows the same
    // one. Without a key window nothing is built and the next tap tries again.
    if (!mensDemainView_) {
        const auto window = appKeyWindow();
        if (!window) return;
        mensDemainView_ = MensDemandView::create(window->bounds());
        if (!mensDemainView_) return;
        layBelowScreen(mensDemainView_);
        mensDemainView_->setDelegate(shared_from_this());
    }
    if (const auto parent = mensDemainView_->superview()) {
        parent->bringSubviewToFront(mensDemainView_.get());
    }
    mensDemainView_->viewShow(true, true);
}

void CallManager::showGoddessView() {
    if (!goddessSelectView_) {
        const auto window = appKeyWindow();
        if (!window) return;
        goddessSelectView_ = GoddessSelectView::create(window->bounds());
        if (!goddessSelectView_) return;
        layBelowScreen(goddessSelectView_);
        // Hands a new sheet the goddesses revealed so far; later ones reach it from
        // refreshViewWithNewGoddess(). Opened after three reveals, it starts with three and gets
        // the fourth through addNewGoddess().
        goddessSelectView_->setDataArray(displayArray_);
        goddessSelectView_->setDelegate(shared_from_this());
    }
    if (const auto parent = goddessSelectView_->superview()) {
        parent->bringSubviewToFront(goddessSelectView_.get());
    }
    goddessSelectView_->viewShow(true, true);
}

// ---- The upload.

void CallManager::mensSelectedWithDefaultTitle(const std::string& title) {
    const std::weak_ptr<CallManager> weakSelf = shared_from_this();
    requestForGoddessList(title, std::nullopt, std::nullopt, [weakSelf, title](bool success) {
        const auto self = weakSelf.lock();
        if (!self || !success) return;
        self->selectedWords_ = title;
        self->setType(Calling);
    });
}

void CallManager::mensSelectedWithRecord(const sys::Data& data, const std::string& time) {
    const std::weak_ptr<CallManager> weakSelf = shared_from_this();
    requestForGoddessList(std::nullopt, data, time, [weakSelf, data, time](bool success) {
        const auto self = weakSelf.lock();
        if (!self || !success) return;
        self->setType(Calling);
        // Keeps the recording as it was delivered, not the AMR that was uploaded; sendMessage()
        // converts it again for the chat.
        self->recordData_ = data;
        self->timespan_ = time;
    });
}

void CallManager::requestForGoddessList(std::optional<std::string> title,
                                        std::optional<sys::Data> recording,
                                        std::optional<std::string> time, Completion block) {
    // A recorded request is sent as AMR-NB; one that is empty or cannot be converted is
    // refused here and never goes out as a label summon (which would spend the day's quota).
    std::optional<sys::Data> voice;
    // The title decides the kind: with one, the recording is ignored and voice stays unset;
    // without one, a usable recording is required. An empty recording is not even converted, and a
    // failed conversion leaves voice unset too, so both end in the same alert and block(false).
    if (!title) {
        if (recording && !recording->empty()) voice = QYRecordAudio::encodeWAVToAmr(recording);
        if (!voice || voice->empty()) {
            GlobalConfig::showAlertViewWithMessage(MensDemandView::kUnreadableRecordingMessage, 0);
            block(false);
            return;
        }
    }
    if (const auto window = appKeyWindow()) {
        uploadHud_ = sys::ProgressHUD::showHUDAddedTo(window, true);
    }
    auto params = sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}});
    if (voice) {
        params.asDictionary()->set("timespan", GlobalConfig::convertToString(time.value_or("")));
    } else {
        params.asDictionary()->set("word", GlobalConfig::convertToString(title.value_or("")));
    }
    // A summon answered after its man signed out (or another signed in) starts nothing: the
    // flow was reset for the next man, who has not asked for one.
    const ReplyScope scope(shared_from_this());
    HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
        "/api/tools/call_info", params,
        [voice](sys::MultipartFormData& form) {
            if (voice) form.appendPart("voice", "voice", "audio/AMR", *voice);
        },
        [scope, block](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // Comes before the session check, so the HUD is taken down even when the answer is too
            // late to start anything.
            hideKeyWindowHUDs();
            const auto self = scope.owner();
            if (!self) return;
            // The three timers start before block(true) turns the state to Calling. The first poll
            // goes at once, the countdown ticks after 1 s and the reveal after 2 s, so no reveal
            // tick sees the state still Idle.
            self->startRequestGoddessList();
            self->startInvalidControl();
            self->startRefreshGoddessNumber();
            block(true);
        },
        [block](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            hideKeyWindowHUDs();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
            block(false);
        });
}

// ---- Timers.

void CallManager::startTimer(std::shared_ptr<sys::Timer>& timer, double interval,
                             void (CallManager::*tick)()) {
    // A running timer is left as it is, so a second start neither doubles the ticks nor restarts
    // the interval.
    if (timer) return;
    const std::weak_ptr<CallManager> weakSelf = shared_from_this();
    timer = timerInSession(interval, true, [weakSelf, tick](sys::Timer& fired) {
        const auto self = weakSelf.lock();
        if (!self) return fired.invalidate();
        (self.get()->*tick)();
    });
}

void CallManager::stopTimer(std::shared_ptr<sys::Timer>& timer) {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void CallManager::startRequestGoddessList() {
    // Checked here as well as in startTimer(), because the immediate poll below must not go out
    // again when polling is already under way.
    if (requestTimer_) return;
    startTimer(requestTimer_, kPollInterval, &CallManager::requestGoddessList);
    requestGoddessList();
}

void CallManager::stopRequestGoddessList() {
    stopTimer(requestTimer_);
}

void CallManager::requestGoddessList() {
    // Looks at the previous answer, so the poll that finds enough is followed by one more: with
    // eight found at 15 s, the tick at 20 s stops the timer and still sends its request.
    if (godessArray_.size() >= kMaxGoddesses) stopRequestGoddessList();
    const std::string token = UserCenter::currentUserAccessToken();
    if (token.empty()) return;
    const ReplyScope scope(shared_from_this());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/tools/call_ns", HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", token}}), shared_from_this(),
        [scope, summon = summon_](const std::shared_ptr<RequestOperation>&,
                                  const sys::Value& reply) {
            // The answers to a summon that was reset (timed out, chosen, or ended with its
            // session) are never revealed to the next one.
            const auto self = scope.owner();
            // The scope covers the session and the number covers the summon: after a timeout the
            // same man is still signed in, and only the number tells an old poll from the new
            // summon's.
            if (!self || self->summon_ != summon) return;
            const TNDataWrapper list =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            std::vector<std::shared_ptr<GoddessSelectedModel>> answers;
            for (std::size_t i = 0; list.data().isArray() && i < list.count(); ++i) {
                auto goddess = std::make_shared<GoddessSelectedModel>();
                goddess->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
                answers.push_back(std::move(goddess));
            }
            // Each reply is taken as the complete list; appending would repeat the earlier
            // goddesses with each poll. Those already revealed stay in displayArray_.
            self->godessArray_ = std::move(answers);
        },
        nullptr);
}

void CallManager::startRefreshGoddessNumber() {
    startTimer(numberTimer_, kRevealInterval, &CallManager::refreshViewWithNewGoddess);
}

void CallManager::stopRefreshGoddessNumber() {
    stopTimer(numberTimer_);
}

void CallManager::refreshViewWithNewGoddess() {
    if (!callView_) return;
    const auto badge = callView_->goddessNumber();
    // The badge text is both the number shown and the index of the next entry: empty reads as 0
    // and reveals godessArray_[0], "3" reveals godessArray_[3]. The lower bound keeps the cast to
    // an unsigned index valid.
    const std::int64_t shown =
        std::max<std::int64_t>(0, sys::TextNumbers::integerValue(badge->text()));
    if (shown > 5) {
        stopRefreshGoddessNumber();
        return;
    }
    const auto index = static_cast<std::size_t>(shown);
    // The timer keeps running when there is nothing new, since a later poll may bring more
    // entries.
    if (type_ != Calling || index >= godessArray_.size()) return;
    const auto& goddess = godessArray_[index];
    const auto profile = callView_->profileView();
    // The current picture serves as the placeholder, so the button keeps the mascot or the
    // previous avatar until the new one is loaded.
    sys::setImageWithURL(profile, imageUrlAdjustWithType(goddess->avatarUrl(), 2),
                         profile->image());
    badge->setHidden(false);
    displayArray_.push_back(goddess);
    if (goddessSelectView_) goddessSelectView_->addNewGoddess(goddess);
    badge->setText(std::to_string(shown + 1));
    auto pulse = sys::BasicAnimation::withKeyPath("transform.scale");
    pulse->setFromValue(1.0);
    pulse->setToValue(1.5);
    pulse->setAutoreverses(true);
    pulse->setDuration(0.3);
    badge->addAnimation(pulse);
}

void CallManager::startInvalidControl() {
    startTimer(invalidTimer_, kCountdownInterval, &CallManager::invalidTimeChanged);
}

void CallManager::stopInvalidControl() {
    stopTimer(invalidTimer_);
}

void CallManager::invalidTimeChanged() {
    // Zero is shown for a full second before the summon closes: tick 1 gives 179, tick 180 gives
    // 0, and tick 181 finds 0 and resets.
    if (invalidTime_ > 0) {
        --invalidTime_;
        if (goddessSelectView_) goddessSelectView_->setInvalidTime(invalidTime_);
        return;
    }
    reset();
    GlobalConfig::showAlertViewWithMessage(kTimeoutMessage, 0);
}

void CallManager::startAnimating() {
    startTimer(animationTimer_, kMascotInterval, &CallManager::imageAnimation);
}

void CallManager::stopAnimating() {
    stopTimer(animationTimer_);
}

void CallManager::imageAnimation() {
    if (!callView_) return;
    const auto profile = callView_->profileView();
    std::vector<sys::ImagePtr> frames;
    for (int i = 1; i <= 2; ++i) {
        if (auto image = sys::Image::named("icon_vadu_0" + std::to_string(i))) {
            frames.push_back(std::move(image));
        }
    }
    profile->setAnimationImages(std::move(frames));
    profile->setAnimationDuration(0.2);
    profile->setAnimationRepeatCount(2);
    profile->startAnimating();
}

// ---- The choice.

void CallManager::goddessSelectedWithGoddess(const std::shared_ptr<GoddessSelectedModel>& goddess) {
    if (!goddess || goddess->userID().empty()) return;
    selectGoddess_ = goddess;
    setType(Chosen);
    chatWithGoddess();
    // The times count from the choice: greeting at 1 s, request message at 2 s, confirmation at 3
    // s, reset at 5 s. The reset must stay last, since it clears the recording and the words that
    // sendMessage() reads.
    later(kConfirmDelay, [goddess](CallManager& self) { self.requestForCallSuccess(goddess); });
    later(kResetDelay, [](CallManager& self) { self.reset(); });
}

void CallManager::chatWithGoddess() {
    if (!selectGoddess_) return;
    auto chat = sys::ViewController::make<SmsListVC>(
        selectGoddess_->userID(), selectGoddess_->nickName(), selectGoddess_->avatarUrl());
    if (const auto navigator = appRootNavigator()) navigator->pushViewController(chat, true);
    later(kGreetingDelay, [chat](CallManager& self) { self.sendMessage(chat); });
}

void CallManager::sendMessage(const std::shared_ptr<SmsListVC>& chat) {
    chat->sendMessage(kGreeting);
    later(kRequestMessageDelay, [chat](CallManager& self) {
        // A recording takes precedence over words. If it can't be converted, no second message is
        // sent, as the words branch serves a summon without a recording, not a failed conversion.
        if (self.recordData_ && !self.recordData_->empty() && !self.timespan_.empty()) {
            if (const auto amr = QYRecordAudio::encodeWAVToAmr(self.recordData_)) {
                chat->sendRecordData(*amr, self.timespan_);
            }
        } else if (!self.selectedWords_.empty()) {
            chat->sendMessage(kLabelMessagePrefix + self.selectedWords_);
        }
    });
}

void CallManager::requestForCallSuccess(const std::shared_ptr<GoddessSelectedModel>& goddess) {
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/tools/call_confirm", HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"tcbid", GlobalConfig::convertToString(goddess->tcbid())},
                                {"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(), nullptr, nullptr);
}

// ---- Delayed steps.

void CallManager::later(double seconds, std::function<void(CallManager&)> step) {
    const std::weak_ptr<CallManager> weakSelf = shared_from_this();
    // The closure needs its own id, which is known only after the post returns, so both share a
    // cell that is filled in afterwards.
    auto id = std::make_shared<sys::RunLoop::TaskId>(0);
    *id = postAfterInSession(seconds, [weakSelf, id, step = std::move(step)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // Removed before the step runs, so delayedSteps_ holds only pending ids. The step may
        // queue another: the greeting adds the request message.
        std::erase(self->delayedSteps_, *id);
        step(*self);
    });
    delayedSteps_.push_back(*id);
}

void CallManager::cancelDelayedSteps() {
    for (const auto id : delayedSteps_) sys::RunLoop::main().cancel(id);
    delayedSteps_.clear();
}
