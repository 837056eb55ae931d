#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

namespace sys {
class Slider;
class ViewController;
class Window;
}  // namespace sys

namespace journeys {

class ScreenReading;

// A person at the desktop window: acts only through the events the window hands the
// application (a finger's press, move and release at a screen point, typed text, Backspace
// and Return, going to the background), finds what to touch by what is drawn (a text, a
// picture, the first row of a list) and reads outcomes from the screen. Texts are read as the
// renderer draws them (ScreenReading): a title cut with "…", clipped by its list or the
// screen, or under something drawn above it does not show in full.
//
// Time: the clock is manual; waiting moves it on a little at a time while the run loop takes
// the network's and the IM server's answers, up to a wall-time cap. A step that cannot be
// done (nothing shows the text, something covers it, a wait runs out) is a test failure that
// shows the screen's views.
class Person {
public:
    explicit Person(sys::ManualClock& clock) : clock_(clock) {}

    // ---- What the window delivers. A press waits while the app takes no touches (a screen
    // sliding in), as a person does.
    void press(sys::Point screenPoint);
    void move(sys::Point screenPoint);
    void release(sys::Point screenPoint);
    void type(const std::string& text);
    // Types `text` (ASCII) by tapping the on-screen keyboard's keys; false (and a failure) when
    // a character has no key on the keys shown.
    bool typeOnTheKeys(const std::string& text);
    void pressBackspace();
    void pressReturn();
    void goToBackground();
    // Another window of the desktop takes the focus: the app stays on screen, behind it.
    void loseFocus();
    void comeBack();

    // ---- A person's gestures, made of the window's events.
    // Down and up at one point, a moment apart.
    void tapAt(sys::Point screenPoint);
    // Two taps at one point a moment apart, as a hurried finger gives them: the second comes
    // whether or not the app takes touches again after the first (nothing waits for it).
    void doubleTapAt(sys::Point screenPoint);
    // Down at `from`, moves in steps to `to`, up there (a scroll or a swipe).
    void drag(sys::Point from, sys::Point to, int steps = 8);
    // Down at `from`, moves to `to` in `steps` all at one instant, rests there for `seconds` of
    // the clock, then up: what it drags follows and stops with it, with no speed to glide on.
    void dragAndHold(sys::Point from, sys::Point to, double seconds, int steps = 8);
    // Down at a point, held for `seconds` of the clock, then up.
    void holdAt(sys::Point screenPoint, double seconds);

    // ---- Finding what is drawn. Texts are found where they are legible (ScreenReading);
    // "reachable": besides, a touch at its centre lands on it, in it or on its container.
    // The frontmost reachable view whose drawn text is `text`; null when none.
    sys::ViewPtr findText(const std::string& text) const;
    // The frontmost reachable view whose drawn text holds `fragment`; null when none.
    sys::ViewPtr findTextContaining(const std::string& fragment) const;
    // The frontmost reachable view drawing the picture `imageName`; null when none.
    sys::ViewPtr findImage(const std::string& imageName) const;
    // Touch: what a finger reaches; Sight: what shows on screen (a text legible, a row on
    // screen), whether a finger could reach it or not (under a dimmed veil).
    enum class Reach { Touch, Sight };
    // The rows and cells of the lists on screen, in reading order (top to bottom, then left to
    // right).
    std::vector<sys::ViewPtr> visibleRows(Reach reach = Reach::Touch) const;
    sys::ViewPtr firstVisibleRow(Reach reach = Reach::Touch) const;
    // The lowest row on screen (a chat's newest message).
    sys::ViewPtr lastRow() const;
    // The first photo-sized picture on screen a finger reaches (an album's, a list's).
    sys::ViewPtr firstPicture() const;
    // The text field or text view to the right of the caption `label` on its line.
    sys::ViewPtr fieldBeside(const std::string& label) const;
    // The nearest reachable view drawing `text` to the right of the text holding `caption` on
    // its line (a button beside its label); null when none.
    sys::ViewPtr textBeside(const std::string& caption, const std::string& text) const;
    // The view drawing `text` (legible, reachable or not) on the line of the text `caption`,
    // either side of it (a count in a bar beside its button, a value beside its caption).
    sys::ViewPtr textOnTheLineOf(const std::string& caption, const std::string& text) const;
    // The legible texts drawn over the picture `imageName` wherever it shows (a count on its
    // badge or over its icon): texts whose middle lies inside the picture.
    std::vector<std::string> textsOver(const std::string& imageName) const;
    // The slider to the right of the caption `label` on its line.
    sys::ViewPtr sliderBeside(const std::string& label) const;
    // Where the thumb of `slider` shows, in screen points (where a finger grabs it).
    static sys::Point thumbCentre(const sys::Slider& slider);
    // The legible texts `view` and its subviews draw, front first.
    std::vector<std::string> textsIn(const sys::ViewPtr& view) const;
    // The same in reading order: line by line from the top, each line from the left.
    std::vector<std::string> textsInReadingOrder(const sys::ViewPtr& view) const;
    // The first row on screen (reading order) that shows `text`; null when none.
    sys::ViewPtr rowShowing(const std::string& text) const;
    // The reachable view inside `view` whose drawn text is `text`; null when none.
    sys::ViewPtr findTextIn(const sys::ViewPtr& view, const std::string& text) const;
    // `text` inside the row that shows `rowText`; null when either does not show.
    sys::ViewPtr findTextInRowShowing(const std::string& rowText, const std::string& text) const {
        return findTextIn(rowShowing(rowText), text);
    }
    // The reachable view inside `view` drawing the picture `imageName`; null when none.
    sys::ViewPtr findImageIn(const sys::ViewPtr& view, const std::string& imageName) const;
    // How many times `view` and its subviews show the picture `imageName`.
    int picturesIn(const sys::ViewPtr& view, const std::string& imageName) const;
    // Where the screen shows the picture `imageName`, reachable or not.
    std::vector<sys::ViewPtr> picturesShowing(const std::string& imageName) const;
    int picturesShown(const std::string& imageName) const {
        return static_cast<int>(picturesShowing(imageName).size());
    }
    // Whether a loading spinner turns somewhere on screen.
    bool showsASpinner() const;
    // Whether the on-screen keyboard is drawn (its keys show).
    bool keyboardShows() const;
    // The photo-sized pictures `view` and its subviews show, in reading order.
    std::vector<sys::ViewPtr> photosIn(const sys::ViewPtr& view) const;
    // Every legible text on screen, front first (for reading outcomes).
    std::vector<std::string> textsShown() const;
    // The highest view on screen (reachable or not) whose legible text holds `fragment`.
    sys::ViewPtr highestShownContaining(const std::string& fragment) const;
    // Whether `text` is legible somewhere on screen (reachable or not).
    bool shows(const std::string& text) const;

    // Taps what shows `text` / the picture / the row, once it shows (waiting for it as for the
    // network); false (and a failure) when nothing does.
    bool tapText(const std::string& text);
    bool tapTextContaining(const std::string& fragment);
    bool tapImage(const std::string& imageName);
    // The first of these pictures that shows (a tab drawn differently while it has news).
    bool tapAnyImage(const std::vector<std::string>& imageNames);
    bool tapFirstRow();
    bool tapImageIn(const sys::ViewPtr& view, const std::string& imageName);
    bool tapTextIn(const sys::ViewPtr& view, const std::string& text);
    // Taps `text` to the right of the text holding `caption`, once both show.
    bool tapTextBeside(const std::string& caption, const std::string& text);
    // Taps `text` inside the row that shows `rowText`, once both show (a row's own button).
    bool tapTextInRowShowing(const std::string& rowText, const std::string& text);
    bool tapFirstPicture();
    bool tapFieldBeside(const std::string& label);
    bool tap(const sys::ViewPtr& view);
    // Moves the thumb of the slider on the line of the caption `caption` by `dx` points (a
    // finger on the thumb, dragged sideways); false (and a failure) when no slider shows there.
    bool dragSliderBeside(const std::string& caption, double dx);
    // Moves the lower or upper thumb of the first range slider on screen by `dx` points.
    enum class Thumb { Lower, Upper };
    bool dragRangeSliderThumb(Thumb thumb, double dx);
    // Holds a finger on the view showing `text` for `seconds`.
    // The way back: the back button of the navigation bar or the screen's own back arrow.
    bool tapBack();
    // Where a thumb reaches for the way back: 22 points from the screen's left edge at the
    // middle of the navigation bar, beside the arrow however small its picture; once the way
    // back shows in the bar.
    static constexpr double kThumbFromTheEdge = 22;
    bool tapBackFromTheEdge();
    bool holdText(const std::string& text, double seconds);
    bool holdImage(const std::string& imageName, double seconds);

    // ---- Reading the screen.
    // The screen on top: the key window's root, through presented screens and navigation
    // stacks.
    std::shared_ptr<sys::ViewController> topScreen() const;
    std::string topScreenClass() const;
    // The title the navigation bar over the top screen draws (legible); empty when none shows.
    std::string screenTitle() const;
    // The bottom edge of the navigation bar over the top screen in screen points (0: none shows).
    double navigationBarBottom() const;
    // The view the top screen shows first (its highest row, else its highest text field).
    sys::ViewPtr firstRowOrField() const;
    // Fails the test when `view` lies under the navigation bar; `what` names it.
    void expectBelowTheBar(const sys::ViewPtr& view, const std::string& what) const;
    // Fails the test when the top screen's first row or field lies under its navigation bar
    // while its list rests at its top (a list scrolled on shows rows under the bar).
    void expectFirstRowBelowTheBar(const std::string& screen) const;
    // Where `view` is on screen, in screen points.
    static sys::Rect screenFrame(const sys::View& view);
    // How many colours the screen's pixels show in `screenRect` (1: a plain patch).
    static int distinctColours(sys::Rect screenRect);
    // How many of the screen's pixels in `screenRect` are of `colour` (each channel within 2),
    // e.g. a marker drawn in a colour of its own.
    static int pixelsOfColour(sys::Rect screenRect, sys::Color colour);
    // Writes what the screen shows as `<test>-<name>.png` (at scale 2) into the folder the
    // environment's DRAPOLIX_JOURNEY_SHOTS names, to look at the screens a journey passes;
    // nothing when unset.
    static void keepScreen(const std::string& name);
    // The key window's views, one per line, then what a person reads (for failure messages).
    static std::string screenDump();

    // ---- Time.
    // Moves the clock on by `seconds` in small steps, running what falls due.
    void wait(double seconds);
    // Lets transitions and animations end (a second of the clock).
    void settle() { wait(1); }
    // Runs until `done` holds, moving the clock a step at each turn the app waits; false once
    // `seconds` have passed on the app's clock and on the wall's both.
    bool waitUntil(const std::function<bool()>& done, double seconds = 30);
    // From now on, notes at every step of the clock whether `text` shows: for what comes and
    // goes by itself while the person deals with something else.
    void watchFor(const std::string& text) { watched_.emplace(text, false); }
    // Whether `text` has shown at a step of the clock since `watchFor(text)`.
    bool sawWatched(const std::string& text) const {
        const auto found = watched_.find(text);
        return found != watched_.end() && found->second;
    }
    // Waits until `text` shows; false (and a failure naming `text`) when it never does.
    bool waitForText(const std::string& text, double seconds = 30);
    bool waitForTextContaining(const std::string& fragment, double seconds = 30);
    // Every screen reached so shows its first row or field below its navigation bar: checked
    // once the screen shows one (at once, or before the person next acts on it); a screen
    // without either by the first thing it shows, before the person acts on it or leaves it at
    // the journey's end (checkTheLastScreen).
    bool waitForScreen(const std::string& className, double seconds = 30);
    // Waits for the screen `className` as waitForScreen does, then until it draws `text` (legible,
    // in the screen itself or its navigation bar): what the person sees there, not only which
    // screen it is. False (and a failure naming both) when either never comes.
    bool waitForScreenShowing(const std::string& className, const std::string& text,
                              double seconds = 30);
    // Whether the top screen (its own views or its navigation bar) draws `text` legibly.
    bool topScreenShows(const std::string& text) const;
    void checkTheLastScreen() { checkTheScreenReached(true); }

private:
    // The reachable view of the `kind` to the right of the caption `label` on its line: wholly
    // right of the caption, or, with `mayOverlap`, its centre right of it.
    sys::ViewPtr besideCaption(const std::string& label,
                               const std::function<bool(const sys::View&)>& kind,
                               bool mayOverlap) const;
    // The photo-sized pictures on screen a finger reaches.
    std::vector<sys::ViewPtr> reachablePictures() const;
    static std::vector<std::string> textsIn(const sys::ViewPtr& view, const ScreenReading& reading);
    sys::ViewPtr find(const std::function<bool(const sys::View&)>& matches,
                      Reach reach = Reach::Touch) const;
    // Front first; with `firstOnly` it stops at the first.
    std::vector<sys::ViewPtr> findAll(const std::function<bool(const sys::View&)>& matches,
                                      Reach reach, bool firstOnly) const;
    bool tapFound(const sys::ViewPtr& view, const std::string& what);
    sys::ViewPtr lookFor(const std::function<sys::ViewPtr()>& look);
    // Whether `view` shows where it rests: it and the views it is drawn in neither slide, grow
    // nor fade (what is drawn is where they end up, or has not moved since the clock's last
    // step).
    bool rests(const sys::View& view);
    // The back arrow or the navigation bar's leftmost button; null when neither shows.
    sys::ViewPtr wayBack() const;
    // With the finger down at `from`: moves it in `steps` even steps to `to`, `stepSeconds` of
    // the clock apart.
    void moveInSteps(sys::Point from, sys::Point to, int steps, double stepSeconds);
    // The bar check of the screen reached last: once it shows a row or field, or, when the
    // person is `acting` on it, by the first thing it shows.
    void checkTheScreenReached(bool acting);
    sys::ViewPtr firstThingShown(const sys::ViewPtr& root) const;
    // Fails the test when what shows of `view` (cut by its list) lies under the navigation bar.
    void expectShownBelowTheBar(const sys::ViewPtr& view, const std::string& what) const;

    // Notes which watched texts show now.
    void noteWatched();

    sys::ManualClock& clock_;
    bool fingerDown_ = false;
    std::map<std::string, bool> watched_;
    // The screen reached by waitForScreen whose first row is not checked yet.
    std::weak_ptr<sys::ViewController> screenToCheck_;
    // The last look rests() took at a view that was not where it ends up.
    struct Look {
        std::weak_ptr<const sys::View> view;
        double at = 0;
        std::vector<double> place;
    };
    Look lastLook_;
};

}  // namespace journeys
