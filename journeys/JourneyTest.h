#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "journeys/JourneyServices.h"
#include "journeys/Person.h"
#include "testing/SandboxTest.h"

class drapolixAppDelegate;

namespace journeys {

// A journey: the whole app in this process, started as the program starts it, against the
// demo service and an XMPP server of its own, and a person at its window.
class JourneyTest : public testing::SandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the app as the program does (launch, then its first screen settles).
    void launchApp();
    // The app ends as a killed process does and starts again on the same phone: nothing it
    // held in memory is left, what it wrote to the phone's storage is.
    void restartApp();
    JourneyServices& services() { return *services_; }
    Person& person() { return *person_; }

    // The person signs in by phone from the first screen with the code the service sent:
    // types the number (clearing the one the field remembers), asks for the code, reads it,
    // types it and confirms.
    void signInByPhone(const std::string& mobile);
    // A person the service knows starts the app, signs in by phone and gets past the day's
    // welcome to the home `homeScreen`.
    void arriveHome(const std::string& mobile, const std::string& homeScreen,
                    const std::string& invitation);
    // The same for a man (his home, his invitation) and for a goddess (hers).
    void arriveHomeAsMan(const std::string& mobile);
    void arriveHomeAsGoddess(const std::string& mobile);
    // What greets a signed-in person on a day's first start, each pop-up shown as it comes,
    // over those added before it: the home's first-time tip (tapped away), the invitation to
    // notifications (`invitation`, declined) and the promotion (closed), closed top first; the
    // daily points show over the tip, then go by themselves.
    void getPastTheWelcome(const std::string& invitation);
    // The day's points have shown since the sign-in, and go by themselves.
    void expectTheDailyPointsToShowAndGo();
    // Closes the stacked first-start pop-ups in turn, always the one on top (the only one a
    // finger reaches) once it rests: the tip, the promotion and, unless null, the invitation
    // `invitation`.
    void closeTheFirstStartPopUps(const std::string* invitation);
    // Taps away the home's first-time tip when it shows.
    void putAwayTheFirstTimeTip();
    // A man signs in on a phone someone signed out of today: the day's promotion (closed) and
    // points greet him; the phone has answered the invitation to notifications already.
    void signInAgainAsMan(const std::string& mobile);
    // From the side panel's menu (out already), the settings, and signing out there: the first
    // screen again.
    void signOutInTheSettings();

    // A profile page shows whose it is: the name `name`, over the photo that fills its top.
    void expectTheProfileOf(const std::string& name);

    // A goddess opens her chat with `fan` from the active fans group of her message tab.
    void openTheChatWithHerFan(const std::string& fan);

    // A man summons goddesses with the clothing label `label` from his tab bar's panel.
    void summonWithLabel(const std::string& label);
    // Once a goddess answers his summons, the button counting them opens their list.
    void openTheGoddessesWhoAnswered();
    // He ticks the first goddess of that list and confirms: the chat with her opens.
    void pickTheFirstGoddess();
    // The three steps in a row: a summons with `label`, then the chat with the first goddess
    // who answers.
    void summonWithLabelAndPickTheFirstGoddess(const std::string& label);

    // Ticks the goods titled `title` in a goods grid and waits until its tick shows green:
    // each tick redraws the grid's cells, and a finger that lands while they are redrawn taps
    // nothing. False (and a failure) when the goods or its tick does not show.
    bool tickTheGoods(const std::string& title);
    // Whether the goods titled `title` shows on screen with its tick green.
    bool goodsShowsTicked(const std::string& title);

    // In a chat: taps its input line ("回复"), types `text` and sends it with Return; false (and
    // a failure) when no input line shows.
    bool sayInTheChat(const std::string& text);
    // Taps the home feed's styling-class offer until its chat opens. The service turns the offer
    // every ten minutes of its clock; one that ended while he read says so, and he does what it
    // asks: taps "确定", pulls the feed to refresh it and taps the new offer. The chat's title
    // (her name); none when her chat never opened.
    std::optional<std::string> openTheOffersChat();

    // How many seconds of the last clip the app played reached the speakers (0: none yet).
    double secondsPlayed() const;

    // Waits until the service has logged a line holding `fragment`: its log reaches the test
    // a little after its answer reaches the app. False (and a failure) when it never does.
    bool waitForLogLine(const std::string& fragment);
    // How many times the service has logged `fragment` so far.
    std::size_t logLines(const std::string& fragment) const;
    // Fails the test when the first row or field of the top screen lies under its navigation
    // bar (Person checks it on every screen it reaches; these name the screen in the failure).
    void expectFirstRowBelowTheBar(const std::string& screen) {
        person().expectFirstRowBelowTheBar(screen);
    }
    // Fails the test when `view` (what the screen shows first) lies under the navigation bar.
    void expectBelowTheBar(const sys::ViewPtr& view, const std::string& what) {
        person().expectBelowTheBar(view, what);
    }
    // The view the screen shows first (the highest row, else the highest text field).
    sys::ViewPtr firstRowOrField() const { return person_->firstRowOrField(); }

private:
    // The phone's settings: the services to reach, the microphone and the speakers.
    void configurePhone();
    // Where the speakers' clips are written.
    std::filesystem::path playedClip() const;

    std::shared_ptr<sys::ManualClock> clock_;
    std::unique_ptr<JourneyServices> services_;
    std::unique_ptr<Person> person_;
    std::shared_ptr<drapolixAppDelegate> delegate_;
};

}  // namespace journeys
