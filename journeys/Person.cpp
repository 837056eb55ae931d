/*
 * Plays a person using the app in a test: it finds what shows on the simulated screen, touches it,
 * and moves the app's clock and main run loop on so that the app reacts. Finders walk the visible
 * windows front first and filter views by what they draw and, where asked, by whether a touch
 * reaches them. The tap methods repeat a finder through lookFor until its result rests, then pass
 * it to tapFound. Press, move and release share fingerDown_. A screen that was waited for stays in
 * screenToCheck_ until its content has been checked against the navigation bar. Failures go to
 * googletest with a dump of the screen.
 */
#include "journeys/Person.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "journeys/ScreenReading.h"
#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionViewCell.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace journeys {
namespace {

using sys::Point;
using sys::Rect;
using sys::View;
using sys::ViewPtr;

// How long a finger rests between its press and its release in a tap.
constexpr double kTapHold = 0.05;
// Between the two taps of a hurried double tap.
constexpr double kDoubleTapGap = 0.1;
// The clock's step while time passes.
constexpr double kStep = 1.0 / 30;
// How long (wall time) a person looks for what to touch before giving up.
constexpr double kLookingWall = 20;
// The least side of a picture a person would tap as a photo.
constexpr double kPictureSide = 40;

// The application's visible windows, topmost first.
std::vector<std::shared_ptr<sys::Window>> visibleWindowsFrontFirst() {
    std::vector<std::shared_ptr<sys::Window>> shown;
    const auto windows = sys::Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!(*it)->isHidden()) shown.push_back(*it);
    }
    return shown;
}

// The frontmost visible window whose frame holds the point, or null. Only frames are compared, so
// a window that shows nothing at that point still hides the ones behind it from this lookup.
std::shared_ptr<sys::Window> windowAt(Point p) {
    for (const auto& window : visibleWindowsFrontFirst()) {
        if (window->frame().contains(p)) return window;
    }
    return nullptr;
}

// The part of `view` on screen: its frame clipped by every clipping ancestor, its window and
// the screen (empty when it shows nowhere).
Rect visibleRect(const View& view) {
    Rect r = Person::screenFrame(view);
    for (auto above = view.superview(); above; above = above->superview()) {
        // The view without a superview is the root of the tree and clips whatever its own setting
        // says; the ancestors between cut only when they clip. A row from y 450 to 550 in a
        // clipping list that ends at 500 leaves 450 to 500.
        if (above->clipsToBounds() || !above->superview()) {
            r = r.intersection(Person::screenFrame(*above));
        }
    }
    return r.intersection(sys::Screen::main().bounds());
}

// From the root of the tree down to `view`.
std::vector<const View*> pathTo(const View& view) {
    std::vector<const View*> path{&view};
    for (auto v = view.superview(); v; v = v->superview()) path.push_back(v.get());
    // Collected from the leaf upwards and then turned round, so that two paths can be compared
    // from their common root on.
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether `view` is drawn above `other`: where their branches part, its branch comes later.
// A view on the way to the other (an ancestor) counts as drawn above it too, as its touches
// reach it.
bool drawnAbove(const View& view, const View& other) {
    const auto mine = pathTo(view);
    const auto theirs = pathTo(other);
    // Views in different trees have no order between them. Past this line the roots are equal, so
    // i ends at 1 or more and mine[i - 1] below is a valid entry, the last shared ancestor.
    if (mine.front() != theirs.front()) return false;
    std::size_t i = 0;
    while (i < mine.size() && i < theirs.size() && mine[i] == theirs[i]) ++i;
    // This also covers a view compared with itself, where both paths end together.
    if (i == mine.size() || i == theirs.size()) return true;  // one holds the other
    const auto& siblings = mine[i - 1]->subviews();
    const auto indexOf = [&](const View* v) {
        return std::find_if(siblings.begin(), siblings.end(),
                            [&](const ViewPtr& s) { return s.get() == v; }) -
               siblings.begin();
    };
    // Siblings are drawn in list order. If the view is in the root's second child and the other in
    // its first, the paths part at i = 1 and 1 > 0 answers true.
    return indexOf(mine[i]) > indexOf(theirs[i]);
}

// Whether a touch at the centre of what shows of `view` reaches it or what it is drawn on:
// the view hit there is the view, inside it, holds it, or lies below it (a caption over its
// button); a view drawn above it covers it.
bool reachable(const View& view) {
    const Rect shown = visibleRect(view);
    if (shown.isEmpty()) return false;
    // This is the same point tapFound touches, so the answer holds for the tap that follows as
    // long as nothing moves in between.
    const Point p = shown.center();
    const auto window = windowAt(p);
    // Another window in front at this point takes the touch, whatever it holds there.
    if (!window || window.get() != view.window().get()) return false;
    const ViewPtr hit = window->hitTest(window->convertPointFrom(p, nullptr));
    return hit && drawnAbove(view, *hit);
}

// What shows of `view` and of every view it is drawn in, as the renderer draws it now (`drawn`)
// or where it comes to rest: centre, size and opacity. A picture that turns or pulses in place
// (its transform) does not move it.
std::vector<double> placeOf(const View& view, bool drawn) {
    std::vector<double> place;
    // Five numbers are kept for each view up to the root. A label that is still inside its sheet
    // therefore counts as moving while the sheet slides, because the sheet's own centre changes.
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        const Point centre = drawn ? sys::Animation::presentationCenter(*v) : v->center();
        const Rect bounds = drawn ? sys::Animation::presentationBounds(*v) : v->bounds();
        const double alpha = drawn ? sys::Animation::presentationAlpha(*v) : v->alpha();
        place.insert(place.end(), {centre.x, centre.y, bounds.width(), bounds.height(), alpha});
    }
    return place;
}

// Visits `view` and its visible subviews, front first (the last subview is drawn on top).
void visitFrontFirst(const ViewPtr& view, const std::function<bool(const ViewPtr&)>& fn,
                     bool& stop) {
    // A hidden or almost transparent view is skipped together with all it holds. The flag is
    // passed by reference through the recursion, so that one match can end the loops of every
    // level above, and the caller can read it afterwards.
    if (stop || view->isHidden() || view->alpha() <= 0.01) return;
    const auto& children = view->subviews();
    for (auto it = children.rbegin(); it != children.rend() && !stop; ++it) {
        visitFrontFirst(*it, fn, stop);
    }
    // The view itself comes after its children, since they are drawn over it. A true answer from
    // the callback ends the walk.
    if (!stop && fn(view)) stop = true;
}

// The picture `view` draws itself (a button's image or background, an image view's image).
std::vector<std::string> picturesOf(const View& view) {
    // A drawn picture without a name still adds an empty string, so the list is empty when nothing
    // is drawn, not when the name is unknown. A button can give two entries.
    std::vector<std::string> names;
    if (const auto* image = dynamic_cast<const sys::ImageView*>(&view)) {
        // An animating image view draws its current frame.
        if (const auto shown = image->displayedImage()) names.push_back(shown->name());
    } else if (const auto* button = dynamic_cast<const sys::Button*>(&view)) {
        if (const auto picture = button->currentImage()) names.push_back(picture->name());
        if (const auto ground = button->currentBackgroundImage()) names.push_back(ground->name());
    }
    return names;
}

// Pictures made from data (an album's photos, downloaded pictures) have no name.
bool drawsUnnamedPicture(const View& view) {
    if (const auto* image = dynamic_cast<const sys::ImageView*>(&view)) {
        const auto shown = image->displayedImage();
        return shown && shown->name().empty();
    }
    if (const auto* button = dynamic_cast<const sys::Button*>(&view)) {
        // For a button the background alone is looked at here, not its current image.
        const auto ground = button->currentBackgroundImage();
        return ground && ground->name().empty();
    }
    return false;
}

// An image's name as it was asked for ("icon_message" for "icon_message@2x.png").
bool namesPicture(const std::string& name, const std::string& wanted) {
    if (name == wanted) return true;
    for (const char* suffix : {".png", "@2x.png", ".jpg"}) {
        if (name == wanted + suffix) return true;
    }
    return false;
}

bool drawsPicture(const View& view, const std::string& imageName) {
    const auto names = picturesOf(view);
    return std::ranges::any_of(
        names, [&](const std::string& name) { return namesPicture(name, imageName); });
}

// `view` and the visible views inside it that `matches`, front first.
std::vector<ViewPtr> inside(const ViewPtr& view, const std::function<bool(const View&)>& matches) {
    std::vector<ViewPtr> found;
    // Null gives an empty list, so callers can pass on a lookup's result without testing it first.
    if (!view) return found;
    bool stop = false;
    // The walk starts at the given view and does not ask whether its ancestors are hidden. The
    // callback answers false throughout, so the walk covers the whole subtree and gathers each
    // match.
    visitFrontFirst(
        view,
        [&](const ViewPtr& v) {
            if (matches(*v)) found.push_back(v);
            return false;
        },
        stop);
    return found;
}

// Whether `view` draws a legible text holding `fragment`.
bool readsContaining(const ScreenReading& reading, const View& view, const std::string& fragment) {
    return std::ranges::any_of(reading.textsOf(view), [&](const std::string& text) {
        return text.find(fragment) != std::string::npos;
    });
}

// The keys of the on-screen keyboard as drawn: the texts drawn outside every view in the lower
// half of the screen, where the keyboard comes up (the status bar's clock is at the top).
std::vector<ScreenReading::Loose> keysShown() {
    std::vector<ScreenReading::Loose> keys;
    const double middle = sys::Screen::main().bounds().midY();
    const ScreenReading reading;
    for (const auto& shown : reading.outsideViews()) {
        // The whole key must start below the middle: on a screen 568 points high, a text whose top
        // is at 284 or above is left out.
        if (shown.box.minY() > middle) keys.push_back(shown);
    }
    return keys;
}

}  // namespace

// ---- What the window delivers: the calls the desktop window makes for its events.

bool Person::rests(const View& view) {
    // Compares where the view and its ancestors are drawn now with where they will end. Equal
    // places settle it at once; otherwise the answer needs an earlier look at the same view, so
    // the first look at a moving view says false.
    const std::vector<double> drawn = placeOf(view, true);
    if (drawn == placeOf(view, false)) return true;
    // Not where it comes to rest yet: it rests all the same once it stopped moving (an animation
    // that keeps its last frame), seen at two steps of the clock.
    const double now = clock_.now();
    // One view is remembered at a time, and asking about another starts afresh. The reference is
    // weak, so a destroyed view locks to null and cannot be mistaken for a new one at the same
    // address.
    const bool same = lastLook_.view.lock().get() == &view;
    // Two looks at the same clock time prove nothing, as no animation could have moved between
    // them. A look at 1.00 followed by an equal one at 1.03 does. A further look still at 1.03
    // says false again, because the stored time is then no longer earlier.
    const bool still = same && lastLook_.at < now && lastLook_.place == drawn;
    if (!same || lastLook_.at < now) lastLook_ = {view.weak_from_this(), now, drawn};
    return still;
}

// Puts the finger down at a screen point, after the pending screen check and after what lies there
// has come to rest. The answer of touchDown is kept in fingerDown_; when it is false, the
// following move and release send nothing.
void Person::press(Point p) {
    // The check has to come before the touch, because the touch may leave the very screen that is
    // to be checked.
    checkTheScreenReached(true);
    // What lies under the finger still slides or fades into place (a sheet sliding up): a person
    // waits until it rests.
    const auto under = [&]() -> ViewPtr {
        const auto window = windowAt(p);
        return window ? window->hitTest(window->convertPointFrom(p, nullptr)) : nullptr;
    };
    const auto resting = [&] {
        // The hit is looked up anew on each try, since something else may have slid under the
        // finger meanwhile. Nothing there counts as resting, so a press on an empty spot goes
        // ahead at once.
        const ViewPtr hit = under();
        return !hit || rests(*hit);
    };
    // Running out of time records a failure but does not end the method: the touch is still sent.
    if (!resting() && !waitUntil(resting, kLookingWall)) {
        ADD_FAILURE() << "what is under the finger never came to rest on " << topScreenClass()
                      << ":\n"
                      << screenDump();
    }
    fingerDown_ = sys::Application::shared().touchDown(p);
    sys::RunLoop::main().runUntilIdle();
}

void Person::move(Point p) {
    if (fingerDown_) sys::Application::shared().touchMove(p);
    sys::RunLoop::main().runUntilIdle();
}

void Person::release(Point p) {
    // Without an accepted press this is a no-op, and so is a second release.
    if (!fingerDown_) return;
    fingerDown_ = false;
    sys::Application::shared().touchUp(p);
    sys::RunLoop::main().runUntilIdle();
}

// Hands the app the whole text in one call without touching drawn keys, so it also takes
// characters that the on-screen keyboard does not show. typeOnTheKeys goes through the keys
// instead.
void Person::type(const std::string& text) {
    checkTheScreenReached(true);
    sys::Application::shared().insertText(text);
    sys::RunLoop::main().runUntilIdle();
}

bool Person::typeOnTheKeys(const std::string& text) {
    // Goes byte by byte, so the text must consist of single-byte characters such as digits and
    // Latin letters. One byte of a Chinese character matches no key and ends in the failure below.
    for (const char character : text) {
        const std::string wanted =
            character == ' ' ? std::string("space") : std::string(1, character);
        std::optional<Point> key;
        // The keys are read again for each character, as the tap before may have changed the
        // keyboard. If several keys show the same text, the last one listed is tapped.
        for (const auto& shown : keysShown()) {
            if (shown.text == wanted) key = shown.box.center();
        }
        if (!key) {
            ADD_FAILURE() << "no key \"" << wanted << "\" on the keyboard:\n" << screenDump();
            return false;
        }
        tapAt(*key);
    }
    return true;
}

// Goes to the app directly and not through a drawn key. Like pressReturn, it leaves a pending
// screen check alone.
void Person::pressBackspace() {
    sys::Application::shared().deleteBackward();
    sys::RunLoop::main().runUntilIdle();
}

void Person::pressReturn() {
    sys::Application::shared().insertText("\n");
    sys::RunLoop::main().runUntilIdle();
}

void Person::goToBackground() {
    // iOS tells an app that it resigns active before it enters the background, and app code may
    // rely on that order. loseFocus stops after this first step.
    sys::Application::shared().resignActive();
    sys::Application::shared().enterBackground();
    sys::RunLoop::main().runUntilIdle();
}

void Person::loseFocus() {
    sys::Application::shared().resignActive();
    sys::RunLoop::main().runUntilIdle();
}

void Person::comeBack() {
    sys::Application::shared().becomeActive();
    sys::RunLoop::main().runUntilIdle();
}

// ---- Gestures.

void Person::tapAt(Point p) {
    press(p);
    // The clock moves only after press has waited for rest, so the hold itself stays at 0.05 s,
    // well below the half second a UIKit long press needs by default.
    clock_.advance(kTapHold);
    release(p);
}

// Sends its touches straight to the application and not through press, whose wait for rest could
// move the clock on between the taps and turn them into two single ones. From its start at 0 the
// touches fall at 0, 0.05, 0.15 and 0.20 s. fingerDown_ is not used; each tap keeps its own answer
// in taken.
void Person::doubleTapAt(Point p) {
    checkTheScreenReached(true);
    auto& app = sys::Application::shared();
    for (int tap = 0; tap < 2; ++tap) {
        if (tap > 0) clock_.advance(kDoubleTapGap);
        const bool taken = app.touchDown(p);
        sys::RunLoop::main().runUntilIdle();
        clock_.advance(kTapHold);
        if (taken) app.touchUp(p);
        sys::RunLoop::main().runUntilIdle();
    }
}

void Person::drag(Point from, Point to, int steps) {
    press(from);
    // Each step takes 1/60 s of the app's clock, which gives the movement a speed: 100 points in
    // 10 steps take 1/6 s, so 600 points a second, and the finger lifts straight after the last
    // step.
    moveInSteps(from, to, steps, kStep / 2);
    release(to);
}

void Person::dragAndHold(Point from, Point to, double seconds, int steps) {
    press(from);
    // With no time per step the whole way is covered at one clock reading. The wait afterwards
    // lets time pass with the finger resting at the end, before it lifts.
    moveInSteps(from, to, steps, 0);
    wait(seconds);
    release(to);
}

void Person::moveInSteps(Point from, Point to, int steps, double stepSeconds) {
    for (int i = 1; i <= steps; ++i) {
        if (stepSeconds > 0) clock_.advance(stepSeconds);
        // The fraction starts at 1/steps and ends at 1, so the last move is at the target: from x
        // 0 to 100 in 4 steps gives 25, 50, 75 and 100. With zero steps the loop does not run and
        // no move is sent.
        const double t = static_cast<double>(i) / steps;
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
}

void Person::holdAt(Point p, double seconds) {
    press(p);
    // Time passes in small steps with the run loop turning, so a long press can fire while the
    // finger is still down.
    wait(seconds);
    release(p);
}

// ---- Finding.

std::vector<ViewPtr> Person::findAll(const std::function<bool(const View&)>& matches, Reach reach,
                                     bool firstOnly) const {
    std::vector<ViewPtr> found;
    for (const auto& window : visibleWindowsFrontFirst()) {
        // The flag is fresh for each window. With firstOnly the first accepted view sets it, which
        // ends the walk and then, below, the search through the windows behind; without it every
        // window is walked.
        bool stop = false;
        visitFrontFirst(
            window,
            [&](const ViewPtr& v) {
                if (!matches(*v)) return false;
                // A match that a touch would not reach is passed over and the walk goes on, so a
                // covered view does not hide a reachable one further back.
                if (reach == Reach::Touch && !reachable(*v)) return false;
                found.push_back(v);
                return firstOnly;
            },
            stop);
        if (stop) break;
    }
    return found;
}

ViewPtr Person::find(const std::function<bool(const View&)>& matches, Reach reach) const {
    auto found = findAll(matches, reach, true);
    return found.empty() ? nullptr : found.front();
}

ViewPtr Person::findText(const std::string& text) const {
    // Made anew for each search, so that it belongs to the present screen, and outside the lambda,
    // so that one reading serves every view walked.
    const ScreenReading reading;
    return find([&](const View& v) { return reading.reads(v, text); });
}

ViewPtr Person::findTextContaining(const std::string& fragment) const {
    const ScreenReading reading;
    return find([&](const View& v) { return readsContaining(reading, v, fragment); });
}

ViewPtr Person::findImage(const std::string& imageName) const {
    return find([&](const View& v) { return drawsPicture(v, imageName); });
}

std::vector<ViewPtr> Person::visibleRows(Reach reach) const {
    std::vector<ViewPtr> rows = findAll(
        [](const View& v) {
            // Table and collection cells both count as rows. One scrolled or clipped out of sight
            // has an empty visible rectangle and is left out for either reach.
            return (dynamic_cast<const sys::TableViewCell*>(&v) ||
                    dynamic_cast<const sys::CollectionViewCell*>(&v)) &&
                   !visibleRect(v).isEmpty();
        },
        reach, false);
    // Reading order: top to bottom, then left to right.
    std::stable_sort(rows.begin(), rows.end(), [](const ViewPtr& a, const ViewPtr& b) {
        const Rect ra = screenFrame(*a);
        const Rect rb = screenFrame(*b);
        // Tiles are on one line only when their tops are exactly equal. Tiles at (160, 100), (0,
        // 200) and (0, 100) come out as (0, 100), (160, 100), (0, 200).
        return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
    });
    return rows;
}

ViewPtr Person::firstVisibleRow(Reach reach) const {
    const auto rows = visibleRows(reach);
    return rows.empty() ? nullptr : rows.front();
}

ViewPtr Person::lastRow() const {
    // Sight is enough here, so a row that lies under something that takes its touches can still be
    // the last.
    const auto rows = visibleRows(Reach::Sight);
    return rows.empty() ? nullptr : rows.back();
}

std::vector<ViewPtr> Person::reachablePictures() const {
    return findAll(
        [](const View& v) {
            // The size is that of the whole frame, not of the part that shows, and both sides must
            // reach 40 points: a strip of 100 by 30 is left out.
            const Rect at = screenFrame(v);
            return (!picturesOf(v).empty() || drawsUnnamedPicture(v)) &&
                   at.width() >= kPictureSide && at.height() >= kPictureSide;
        },
        Reach::Touch, false);
}

ViewPtr Person::firstPicture() const {
    ViewPtr first;
    for (const auto& picture : reachablePictures()) {
        const Rect at = screenFrame(*picture);
        const Rect best = first ? screenFrame(*first) : Rect{};
        // Picks the highest picture, then the leftmost. On a full tie the earlier one stays, which
        // is the one further in front.
        if (!first || at.y() < best.y() || (at.y() == best.y() && at.x() < best.x())) {
            first = picture;
        }
    }
    return first;
}

ViewPtr Person::besideCaption(const std::string& label,
                              const std::function<bool(const View&)>& kind, bool mayOverlap) const {
    // The caption goes through findText and must be matched as such, while textBeside makes do
    // with a fragment of it. Without a caption there is no answer.
    const auto caption = findText(label);
    if (!caption) return nullptr;
    const Rect at = screenFrame(*caption);
    return find([&](const View& v) {
        if (!kind(v)) return false;
        const Rect found = screenFrame(v);
        // Take a caption that ends at x 100. A field starting at 99 passes thanks to the one point
        // of slack. A slider from 80 to 200 starts too early, but its centre at 140 lets it pass
        // when overlap is allowed.
        const bool right = mayOverlap ? found.midX() > at.maxX() : found.x() >= at.maxX() - 1;
        // The two must share some height; merely touching edges are not enough.
        return right && found.y() < at.maxY() && at.y() < found.maxY();
    });
}

ViewPtr Person::textBeside(const std::string& caption, const std::string& text) const {
    const auto label = findTextContaining(caption);
    if (!label) return nullptr;
    const Rect at = screenFrame(*label);
    ViewPtr nearest;
    const ScreenReading reading;
    for (const auto& v :
         findAll([&](const View& v) { return reading.reads(v, text); }, Reach::Touch, false)) {
        const Rect found = screenFrame(*v);
        const bool sameLine = found.y() < at.maxY() && at.y() < found.maxY();
        if (!sameLine || found.x() < at.maxX() - 1) continue;
        // Among several matches on the line the one nearest to the caption wins: of texts starting
        // at 120 and 200, the one at 120. besideCaption, in contrast, takes the frontmost.
        if (!nearest || found.x() < screenFrame(*nearest).x()) nearest = v;
    }
    return nearest;
}

ViewPtr Person::textOnTheLineOf(const std::string& caption, const std::string& text) const {
    const ScreenReading reading;
    const auto label =
        find([&](const View& v) { return readsContaining(reading, v, caption); }, Reach::Sight);
    if (!label) return nullptr;
    const Rect at = screenFrame(*label);
    return find(
        [&](const View& v) {
            // The caption's own view may read as the wanted text too and must not answer for
            // itself. The text may stand on either side of the caption, as long as its middle lies
            // within the caption's height.
            if (&v == label.get() || !reading.reads(v, text)) return false;
            const Rect found = screenFrame(v);
            return found.midY() > at.minY() && found.midY() < at.maxY();
        },
        Reach::Sight);
}

std::vector<std::string> Person::textsOver(const std::string& imageName) const {
    const ScreenReading reading;
    std::vector<std::string> texts;
    for (const auto& picture : picturesShowing(imageName)) {
        // A text belongs to a picture when the centre of its frame lies in the part of the picture
        // that shows. With two such pictures overlapping, a text over both is listed twice.
        const Rect at = visibleRect(*picture);
        for (const auto& v : findAll(
                 [&](const View& v) {
                     return !reading.textsOf(v).empty() && at.contains(screenFrame(v).center());
                 },
                 Reach::Sight, false)) {
            for (const auto& text : reading.textsOf(*v)) texts.push_back(text);
        }
    }
    return texts;
}

ViewPtr Person::fieldBeside(const std::string& label) const {
    return besideCaption(
        label,
        [](const View& v) {
            return dynamic_cast<const sys::TextField*>(&v) ||
                   dynamic_cast<const sys::TextView*>(&v);
        },
        false);
}

// A caption's label may reach under the slider's left end.
ViewPtr Person::sliderBeside(const std::string& label) const {
    return besideCaption(
        label, [](const View& v) { return dynamic_cast<const sys::Slider*>(&v); }, true);
}

Point Person::thumbCentre(const sys::Slider& slider) {
    const Rect thumb = slider.thumbRect();
    const Rect at = screenFrame(slider);
    // The thumb's rectangle is in the slider's own coordinates, so the slider's place on screen is
    // added: a slider at x 50 whose thumb has its middle at 30 gives 80.
    return {at.x() + thumb.midX(), at.y() + thumb.midY()};
}

std::vector<std::string> Person::textsIn(const ViewPtr& view) const {
    return textsIn(view, ScreenReading());
}

std::vector<std::string> Person::textsIn(const ViewPtr& view, const ScreenReading& reading) {
    std::vector<std::string> texts;
    // The texts come out front first, the order of the walk and not that of reading;
    // textsInReadingOrder sorts them by place.
    for (const auto& v : inside(view, [&](const View& v) { return !reading.textsOf(v).empty(); })) {
        for (const auto& text : reading.textsOf(*v)) texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> Person::textsInReadingOrder(const ViewPtr& view) const {
    const ScreenReading reading;
    auto shown = inside(view, [&](const View& v) { return !reading.textsOf(v).empty(); });
    // Grouping into lines relies on this order: from the first text that starts at or below the
    // line's bottom, the rest do so too.
    std::ranges::stable_sort(shown, {}, [](const ViewPtr& v) { return screenFrame(*v).y(); });
    std::vector<std::string> texts;
    // A line: the texts that start above where its first one ends, from the left.
    for (auto line = shown.begin(); line != shown.end();) {
        // With texts at y 10 to 30, 12 to 28 and 40 to 60, the bottom is 30. The first two form a
        // line and are sorted by x, and the third opens the next line.
        const double bottom = screenFrame(**line).maxY();
        const auto end = std::find_if(
            line, shown.end(), [&](const ViewPtr& v) { return screenFrame(*v).y() >= bottom; });
        std::stable_sort(line, end, [](const ViewPtr& a, const ViewPtr& b) {
            return screenFrame(*a).x() < screenFrame(*b).x();
        });
        for (auto it = line; it != end; ++it) {
            for (const auto& text : reading.textsOf(**it)) texts.push_back(text);
        }
        line = end;
    }
    return texts;
}

ViewPtr Person::rowShowing(const std::string& text) const {
    const ScreenReading reading;
    for (const auto& row : visibleRows()) {
        const auto texts = textsIn(row, reading);
        // One of the row's texts must equal the wanted one in full; a fragment does not match. The
        // first such row in reading order is returned.
        if (std::ranges::find(texts, text) != texts.end()) return row;
    }
    return nullptr;
}

ViewPtr Person::findTextIn(const ViewPtr& view, const std::string& text) const {
    const ScreenReading reading;
    // Both conditions are tested on each view, so a text that is covered does not keep a reachable
    // one behind it from being found.
    const auto found =
        inside(view, [&](const View& v) { return reading.reads(v, text) && reachable(v); });
    return found.empty() ? nullptr : found.front();
}

ViewPtr Person::findImageIn(const ViewPtr& view, const std::string& imageName) const {
    const auto found =
        inside(view, [&](const View& v) { return drawsPicture(v, imageName) && reachable(v); });
    return found.empty() ? nullptr : found.front();
}

int Person::picturesIn(const ViewPtr& view, const std::string& imageName) const {
    // Counts by sight, not by touch: a check mark under another view still counts, one clipped
    // away does not. A null view gives 0.
    return static_cast<int>(inside(view, [&](const View& v) {
                                return drawsPicture(v, imageName) && !visibleRect(v).isEmpty();
                            }).size());
}

std::vector<ViewPtr> Person::picturesShowing(const std::string& imageName) const {
    return findAll(
        [&](const View& v) { return drawsPicture(v, imageName) && !visibleRect(v).isEmpty(); },
        Reach::Sight, false);
}

bool Person::showsASpinner() const {
    return find(
               [](const View& v) {
                   const auto* spinner = dynamic_cast<const sys::ActivityIndicatorView*>(&v);
                   return spinner && spinner->isAnimating() && !visibleRect(v).isEmpty();
               },
               Reach::Sight) != nullptr;
}

bool Person::keyboardShows() const {
    // Judged by what is drawn in the lower half of the screen, not by which field has the focus.
    return !keysShown().empty();
}

std::vector<ViewPtr> Person::photosIn(const ViewPtr& view) const {
    // Uses the size rule of reachablePictures, but within one view and for pictures that merely
    // show, reachable or not.
    auto photos = inside(view, [](const View& v) {
        const Rect at = screenFrame(v);
        return (!picturesOf(v).empty() || drawsUnnamedPicture(v)) && at.width() >= kPictureSide &&
               at.height() >= kPictureSide && !visibleRect(v).isEmpty();
    });
    std::ranges::stable_sort(photos, [](const ViewPtr& a, const ViewPtr& b) {
        const Rect ra = screenFrame(*a);
        const Rect rb = screenFrame(*b);
        return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
    });
    return photos;
}

std::vector<std::string> Person::textsShown() const {
    const ScreenReading reading;
    std::vector<std::string> texts;
    for (const auto& view :
         findAll([&](const View& v) { return !reading.textsOf(v).empty(); }, Reach::Sight, false)) {
        for (const auto& text : reading.textsOf(*view)) texts.push_back(text);
    }
    return texts;
}

ViewPtr Person::highestShownContaining(const std::string& fragment) const {
    const ScreenReading reading;
    ViewPtr highest;
    for (const auto& view :
         findAll([&](const View& v) { return readsContaining(reading, v, fragment); }, Reach::Sight,
                 false)) {
        // Compares the tops of the whole frames, so a text cut off at its upper edge ranks by
        // where it really begins. On a tie the one further in front stays.
        if (!highest || screenFrame(*view).y() < screenFrame(*highest).y()) highest = view;
    }
    return highest;
}

bool Person::shows(const std::string& text) const {
    const ScreenReading reading;
    // Being seen is enough: a text that a touch would not reach still shows.
    return find([&](const View& v) { return reading.reads(v, text); }, Reach::Sight) != nullptr;
}

// ---- Tapping what was found.

bool Person::tapFound(const ViewPtr& view, const std::string& what) {
    // Null means that the search gave up. The failure is recorded here without ending the test,
    // and the caller learns of it through false. Some callers pass null on purpose to get this
    // same report.
    if (!view) {
        ADD_FAILURE() << "nothing to tap shows " << what << " on " << topScreenClass() << ":\n"
                      << screenDump();
        return false;
    }
    // The middle of the visible part is used because the middle of the whole frame may be clipped
    // away: of a row from 450 to 550 cut at 500, the tap goes to 475.
    tapAt(visibleRect(*view).center());
    return true;
}

bool Person::dragSliderBeside(const std::string& caption, double dx) {
    // The caption is looked up again on every try, since the list holding it may still load or
    // move. The cast leaves null as null, so the one test below covers a search that failed.
    const auto slider = std::dynamic_pointer_cast<sys::Slider>(lookFor([&]() -> ViewPtr {
        const auto label = findText(caption);
        if (!label) return nullptr;
        const Rect at = screenFrame(*label);
        return find([&](const View& v) {
            if (!dynamic_cast<const sys::Slider*>(&v)) return false;
            const Rect found = screenFrame(v);
            return found.center().x > at.maxX() && found.y() < at.maxY() && at.y() < found.maxY();
        });
    }));
    if (!slider) {
        ADD_FAILURE() << "no slider beside \"" << caption << "\":\n" << screenDump();
        return false;
    }
    // The drag starts at the thumb's present place, so dx is counted from the current value and a
    // negative one moves it to the left.
    const Rect thumb = slider->convertRect(slider->thumbRect(), nullptr);
    drag(thumb.center(), {thumb.center().x + dx, thumb.center().y});
    return true;
}

bool Person::dragRangeSliderThumb(Thumb thumb, double dx) {
    const auto slider = std::dynamic_pointer_cast<sys::RangeSlider>(lookFor([&] {
        return find([](const View& v) { return dynamic_cast<const sys::RangeSlider*>(&v); });
    }));
    if (!slider) {
        ADD_FAILURE() << "no range slider shows:\n" << screenDump();
        return false;
    }
    // Read from the slider just before the drag, so a second drag begins where the first one left
    // the thumb.
    const Rect at = slider->convertRect(
        thumb == Thumb::Lower ? slider->lowerThumbRect() : slider->upperThumbRect(), nullptr);
    drag(at.center(), {at.center().x + dx, at.center().y});
    return true;
}

bool Person::tapTextBeside(const std::string& caption, const std::string& text) {
    return tapFound(lookFor([&] { return textBeside(caption, text); }),
                    "\"" + text + "\" beside \"" + caption + "\"");
}

bool Person::tapTextInRowShowing(const std::string& rowText, const std::string& text) {
    return tapFound(lookFor([&] { return findTextInRowShowing(rowText, text); }),
                    "\"" + text + "\" in the row showing \"" + rowText + "\"");
}

bool Person::tapImageIn(const ViewPtr& view, const std::string& imageName) {
    return tapFound(lookFor([&] { return findImageIn(view, imageName); }),
                    "the picture " + imageName + " in the view asked for");
}

bool Person::tapTextIn(const ViewPtr& view, const std::string& text) {
    return tapFound(lookFor([&] { return findTextIn(view, text); }),
                    "\"" + text + "\" in the view asked for");
}

bool Person::tapFirstPicture() {
    return tapFound(lookFor([&] { return firstPicture(); }), "a picture");
}

bool Person::tapFieldBeside(const std::string& label) {
    return tapFound(lookFor([&] { return fieldBeside(label); }),
                    "a field beside \"" + label + "\"");
}

// A person looks until what they want shows (a spinner over it goes, a list loads) where it
// rests (a sheet sliding up with it has stopped).
sys::ViewPtr Person::lookFor(const std::function<sys::ViewPtr()>& look) {
    // Each try overwrites the result, and the last one is returned even when time runs out. The
    // caller may thus get a view that never came to rest, which press then waits for again, or
    // null if the last look saw nothing.
    sys::ViewPtr found;
    const auto ready = [&] {
        found = look();
        return found && rests(*found);
    };
    // The first look costs no time when the view already stands in its final place. Otherwise
    // waitUntil moves the clock, which rests needs to compare two looks.
    if (!ready()) waitUntil(ready, kLookingWall);
    return found;
}

bool Person::tapText(const std::string& text) {
    return tapFound(lookFor([&] { return findText(text); }), "\"" + text + "\"");
}

bool Person::tapTextContaining(const std::string& fragment) {
    return tapFound(lookFor([&] { return findTextContaining(fragment); }),
                    "a text with \"" + fragment + "\"");
}

bool Person::tapImage(const std::string& imageName) {
    return tapFound(lookFor([&] { return findImage(imageName); }), "the picture " + imageName);
}

bool Person::tapAnyImage(const std::vector<std::string>& imageNames) {
    const auto look = [&]() -> sys::ViewPtr {
        for (const std::string& name : imageNames) {
            // The order of the names is the order of preference: the first name that is found wins
            // even if the others show as well.
            if (sys::ViewPtr found = findImage(name)) return found;
        }
        return nullptr;
    };
    std::string names;
    for (const std::string& name : imageNames) names += (names.empty() ? "" : " or ") + name;
    return tapFound(lookFor(look), "the picture " + names);
}

bool Person::tapFirstRow() {
    return tapFound(lookFor([&] { return firstVisibleRow(); }), "a row");
}

bool Person::tap(const ViewPtr& view) {
    // A view that is covered is waited for until it can be touched. A null view can never satisfy
    // the search, so it fails only after the whole looking time.
    return tapFound(lookFor([&] { return view && reachable(*view) ? view : nullptr; }),
                    "the view asked for");
}

ViewPtr Person::wayBack() const {
    // The arrow picture wins wherever it is on the screen; the navigation bar's buttons are asked
    // only without it, and only while the bar is not hidden.
    if (auto arrow = findImage("back_black")) return arrow;
    const auto screen = topScreen();
    const auto stack = screen ? screen->navigationController() : nullptr;
    if (!stack || stack->isNavigationBarHidden()) return ViewPtr{};
    // The bar's leftmost button.
    ViewPtr left;
    for (const auto& button : stack->navigationBar()->findAll<sys::Button>()) {
        if (!reachable(*button)) continue;
        // The leftmost reachable button is taken whatever it draws, so on a screen without a way
        // back another button on the bar can be the answer.
        if (!left || screenFrame(*button).x() < screenFrame(*left).x()) left = button;
    }
    return left;
}

bool Person::tapBack() {
    return tapFound(lookFor([&] { return wayBack(); }), "a way back");
}

bool Person::tapBackFromTheEdge() {
    const auto back = lookFor([&] { return wayBack(); });
    const double barBottom = navigationBarBottom();
    // This gesture needs a way back that starts inside the bar. An arrow drawn further down, or no
    // visible bar at all, is reported as a failure.
    if (!back || barBottom == 0 || screenFrame(*back).y() >= barBottom) {
        return tapFound(nullptr, "a way back in the navigation bar");
    }
    // The tap goes to a fixed distance from the edge, at half the bar's height, and not to the
    // button found: for a bar 44 points high that ends at 64, that is y 42. Whether the button
    // takes it is left for the test to see.
    tapAt({kThumbFromTheEdge, barBottom - sys::NavigationBar::kHeight / 2});
    return true;
}

bool Person::holdText(const std::string& text, double seconds) {
    const auto view = lookFor([&] { return findText(text); });
    // Nothing was found, so tapFound is called with null for its failure report and its false.
    if (!view) return tapFound(nullptr, "\"" + text + "\"");
    holdAt(visibleRect(*view).center(), seconds);
    return true;
}

bool Person::holdImage(const std::string& imageName, double seconds) {
    const auto view = lookFor([&] { return findImage(imageName); });
    if (!view) return tapFound(nullptr, "the picture " + imageName);
    holdAt(visibleRect(*view).center(), seconds);
    return true;
}

// ---- Reading.

std::shared_ptr<sys::ViewController> Person::topScreen() const {
    const auto window = sys::Application::shared().keyWindow();
    if (!window) return nullptr;
    auto screen = window->rootViewController();
    // Goes down one step at a time, a presented screen before the top of a stack. From a stack
    // showing A, which presents a stack showing B, it arrives at B. An empty stack is returned
    // itself, and other kinds of container are not looked into.
    while (screen) {
        if (auto presented = screen->presentedViewController()) {
            screen = presented;
        } else if (auto* stack = dynamic_cast<sys::NavigationController*>(screen.get());
                   stack && stack->topViewController()) {
            screen = stack->topViewController();
        } else {
            break;
        }
    }
    return screen;
}

std::string Person::topScreenClass() const {
    const auto screen = topScreen();
    return screen ? screen->className() : "(none)";
}

std::string Person::screenTitle() const {
    const auto screen = topScreen();
    const auto stack = screen ? screen->navigationController() : nullptr;
    if (!stack || stack->isNavigationBarHidden() || !stack->navigationBar()) return {};
    const auto title = stack->navigationBar()->titleViewShown();
    const auto texts = title ? textsIn(title) : std::vector<std::string>{};
    // A title is reported only when the bar's title view reads as exactly one text; none or
    // several give an empty string.
    return texts.size() == 1 ? texts.front() : std::string{};
}

double Person::navigationBarBottom() const {
    const auto screen = topScreen();
    const auto stack = screen ? screen->navigationController() : nullptr;
    // 0 stands for no bar, so that the checks against it accept content from the very top of the
    // screen.
    if (!stack || stack->isNavigationBarHidden()) return 0;
    const auto& bar = stack->navigationBar();
    if (!bar || !bar->isVisibleInHierarchy() || !bar->window()) return 0;
    return screenFrame(*bar).maxY();
}

ViewPtr Person::firstRowOrField() const {
    const auto screen = topScreen();
    // The loaded test comes first because asking a view controller for its view makes it load, as
    // in UIKit, and a mere look must not change the app.
    if (!screen || !screen->isViewLoaded()) return nullptr;
    const auto root = screen->view();
    for (const auto& row : visibleRows(Reach::Sight)) {
        // Rows of a screen underneath or of another window may show as well; only those inside the
        // top screen's view count.
        if (row->isDescendantOf(root.get())) return row;
    }
    ViewPtr first;
    for (const auto& field : root->findAll<sys::TextField>()) {
        if (!field->isVisibleInHierarchy()) continue;
        // Without rows the highest visible text field answers, whatever its order in the tree.
        if (!first || screenFrame(*field).y() < screenFrame(*first).y()) first = field;
    }
    return first;
}

void Person::expectBelowTheBar(const ViewPtr& view, const std::string& what) const {
    // The assertion leaves this method alone, which protects the lines below from null; the test
    // that called it goes on.
    ASSERT_TRUE(view) << what << " does not show:\n" << screenDump();
    const double bar = navigationBarBottom();
    const double top = screenFrame(*view).y();
    // Half a point of slack absorbs rounding: under a bar that ends at 64, a top of 63.6 passes
    // and 63.4 fails.
    EXPECT_GE(top + 0.5, bar) << what << " (" << view->className() << ") starts at y " << top
                              << ", under the navigation bar ending at " << bar << " on "
                              << topScreenClass() << ":\n"
                              << screenDump();
}

namespace {

// Whether the list holding `view` (if any) rests at its top, as a screen first shows it.
bool listRestsAtItsTop(const View& view) {
    for (auto above = view.superview(); above; above = above->superview()) {
        if (const auto* list = dynamic_cast<const sys::ScrollView*>(above.get())) {
            // The nearest scroll view decides. With a top inset of 64 the resting offset is -64:
            // -63.5 still counts as the top, -60 does not. Without any scroll view the answer is
            // true.
            return !list->isDragging() && !list->isDecelerating() &&
                   list->contentOffset().y <= -list->contentInset().top + 0.5;
        }
    }
    return true;
}

}  // namespace

void Person::expectFirstRowBelowTheBar(const std::string& screen) const {
    const auto first = firstRowOrField();
    ASSERT_TRUE(first) << screen << " shows no row or field:\n" << screenDump();
    expectBelowTheBar(first, screen + ": its first row or field");
}

// What the screen shows first when it shows no row or field: the highest text or picture drawn
// inside it (a detail's picture, a page's title line), legible or not (the bar may cover it).
ViewPtr Person::firstThingShown(const sys::ViewPtr& root) const {
    ViewPtr first;
    for (const auto& view : findAll(
             [&](const View& v) {
                 return (!v.displayText().empty() || !picturesOf(v).empty() ||
                         drawsUnnamedPicture(v)) &&
                        !visibleRect(v).isEmpty();
             },
             Reach::Sight, false)) {
        if (!view->isDescendantOf(root.get())) continue;
        // The visible tops are compared, so a picture that is partly cut off ranks by where it
        // begins to show.
        if (!first || visibleRect(*view).minY() < visibleRect(*first).minY()) first = view;
    }
    return first;
}

// Checks once that the screen last waited for starts its content below the navigation bar.
// waitForScreen calls it with false on arrival; press, type and doubleTapAt call it with true
// before they act.
void Person::checkTheScreenReached(bool acting) {
    const auto screen = screenToCheck_.lock();
    if (!screen) return;
    // The person is on another screen by now, so the check is dropped without judging what lies
    // there.
    if (screen != topScreen()) {
        screenToCheck_.reset();
        return;
    }
    auto first = firstRowOrField();
    // A screen without rows or fields is checked when the person first acts on it, by what it
    // shows then.
    if (!first && acting) first = firstThingShown(screen->view());
    // Nothing to judge yet: the screen stays noted, and the next call tries again.
    if (!first) return;
    // Cleared before the expectation, so that one misplaced row is reported once and not again at
    // each later touch.
    screenToCheck_.reset();
    const std::string what = screen->className() + "'s first row, field or content";
    if (listRestsAtItsTop(*first)) {
        expectBelowTheBar(first, what);
    } else {
        // A list scrolled on (a chat at its newest message) shows its rows cut at its top edge,
        // which lies below the bar.
        expectShownBelowTheBar(first, what);
    }
}

void Person::expectShownBelowTheBar(const ViewPtr& view, const std::string& what) const {
    const double bar = navigationBarBottom();
    // Takes the top of what shows, where expectBelowTheBar takes the whole frame. In a scrolled
    // list the frame of a cut row may begin far above the bar. The view must not be null here.
    const double top = visibleRect(*view).minY();
    EXPECT_GE(top + 0.5, bar) << what << " (" << view->className() << ") shows from y " << top
                              << ", under the navigation bar ending at " << bar << " on "
                              << topScreenClass() << ":\n"
                              << screenDump();
}

Rect Person::screenFrame(const View& view) {
    Rect r = view.convertRect(view.bounds(), nullptr);
    // The conversion ends at the window, so the window's own place is added: a view at (10, 10) in
    // a window at (0, 20) is at (10, 30) on screen. Without a window the frame stays unshifted.
    if (const auto window = view.window()) r = r.offsetBy(window->frame().x(), window->frame().y());
    return r;
}

void Person::keepScreen(const std::string& name) {
    const char* folder = std::getenv("DRAPOLIX_JOURNEY_SHOTS");
    // Pictures are kept only when the environment names a folder; without it a call costs nothing.
    if (!folder || !*folder) return;
    // Null while no test is running; the file then carries the bare name, otherwise suite, test
    // and name, which keeps pictures of different tests apart.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string file =
        test ? std::string(test->test_suite_name()) + "." + test->name() + "-" + name + ".png"
             : name + ".png";
    // The phone's pixels: two per point.
    const sys::ImagePtr shot = sys::Renderer().screenshot(2);
    EXPECT_TRUE(sys::writeFileAtomically(std::filesystem::path(folder) / file, shot->pngData()))
        << file;
}

namespace {

// Calls `visit` with each pixel (RGBA) of the rendered screen inside `screenRect`.
void forEachPixel(Rect screenRect, const std::function<void(const std::uint8_t*)>& visit) {
    const sys::ImagePtr shot = sys::Renderer().screenshot(1);
    const sys::PixelBuffer& pixels = shot->pixels();
    // At scale 1 a pixel is a point. The rectangle is widened to whole pixels and cut to the
    // picture, so x 10.4 to 20.2 visits columns 10 to 20, and a rectangle off the screen visits
    // none.
    const int x0 = std::max(0, static_cast<int>(std::floor(screenRect.minX())));
    const int y0 = std::max(0, static_cast<int>(std::floor(screenRect.minY())));
    const int x1 = std::min(pixels.width, static_cast<int>(std::ceil(screenRect.maxX())));
    const int y1 = std::min(pixels.height, static_cast<int>(std::ceil(screenRect.maxY())));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) visit(pixels.at(x, y));
    }
}

}  // namespace

int Person::distinctColours(Rect screenRect) {
    std::set<std::uint32_t> colours;
    forEachPixel(screenRect, [&](const std::uint8_t* p) {
        // Four channels of 8 bits fill one 32-bit number, so different colours cannot collide.
        // Pixels that differ in alpha alone count as two colours.
        colours.insert(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                       std::uint32_t{p[3]} << 24);
    });
    return static_cast<int>(colours.size());
}

int Person::pixelsOfColour(Rect screenRect, sys::Color colour) {
    // Each channel may be off by 2 of 255, which allows for rounding in drawing: a wanted 0.5
    // becomes 128 and accepts 126 to 130. Alpha is not compared.
    const auto near = [](std::uint8_t channel, double wanted) {
        return std::abs(static_cast<int>(channel) - static_cast<int>(std::lround(wanted * 255))) <=
               2;
    };
    int count = 0;
    forEachPixel(screenRect, [&](const std::uint8_t* p) {
        if (near(p[0], colour.red) && near(p[1], colour.green) && near(p[2], colour.blue)) ++count;
    });
    return count;
}

std::string Person::screenDump() {
    const auto window = sys::Application::shared().keyWindow();
    // The view tree is that of the key window; it may be missing, as while the app starts, and the
    // dump is still made.
    std::string dump = window ? window->dumpTree() : std::string("(no key window)");
    dump += "What a person reads there, back to front:";
    const ScreenReading reading;
    for (const std::string& text : reading.all()) dump += "\n  \"" + text + "\"";
    dump += "\nAnd outside the views (the status bar, the keyboard):";
    for (const auto& loose : reading.outsideViews()) {
        dump += "\n  \"" + loose.text + "\" at (" + std::to_string(loose.box.x()) + ", " +
                std::to_string(loose.box.y()) + ")";
    }
    return dump + "\n";
}

// ---- Time.

void Person::wait(double seconds) {
    // The tiny margin keeps a rounding error in the sum from adding one more step. For 0.05 s the
    // steps are 1/30 and then the remaining 1/60; zero or less passes no time.
    for (double passed = 0; passed < seconds - 1e-9; passed += kStep) {
        clock_.advance(std::min(kStep, seconds - passed));
        sys::RunLoop::main().runUntilIdle();
        noteWatched();
    }
}

void Person::noteWatched() {
    // Once seen, a text stays marked and is not searched for again. Both waiting methods call this
    // at each step, so a message that comes and goes during a wait is still noticed.
    for (auto& [text, seen] : watched_) seen = seen || shows(text);
}

// The app's clock moves a step each turn the app spends waiting, so on a slow or busy machine
// its time passes slower than the wall's: the wait gives up only once both have passed the
// span, the app's steps their time and the answers from outside theirs.
bool Person::waitUntil(const std::function<bool()>& done, double seconds) {
    using namespace std::chrono;
    const auto wallDeadline = steady_clock::now() + duration<double>(seconds);
    double appPassed = 0;
    // On a quick machine the wall time decides: if a turn takes 0.02 s, a span of 5 s lasts 250
    // turns, and the app's clock gains about 8.3 s. App time can therefore run well past the span.
    while (appPassed < seconds || steady_clock::now() < wallDeadline) {
        const bool finished = sys::RunLoop::main().runUntil(done, 0.02);
        noteWatched();
        if (finished) return true;
        clock_.advance(kStep);
        appPassed += kStep;
    }
    // The last clock step may have fulfilled the condition, so it is asked once more. With a span
    // of zero this is the answer.
    return done();
}

bool Person::waitForText(const std::string& text, double seconds) {
    if (waitUntil([&] { return shows(text); }, seconds)) return true;
    ADD_FAILURE() << "\"" << text << "\" never showed on " << topScreenClass() << ":\n"
                  << screenDump();
    return false;
}

bool Person::waitForTextContaining(const std::string& fragment, double seconds) {
    const auto shown = [&] {
        // The fragment has to lie within one text; it is not matched across two labels.
        for (const auto& text : textsShown()) {
            if (text.find(fragment) != std::string::npos) return true;
        }
        return false;
    };
    if (waitUntil(shown, seconds)) return true;
    ADD_FAILURE() << "no text with \"" << fragment << "\" showed on " << topScreenClass() << ":\n"
                  << screenDump();
    return false;
}

bool Person::waitForScreen(const std::string& className, double seconds) {
    if (waitUntil([&] { return topScreenClass() == className; }, seconds)) {
        // Noted so that its content is checked against the bar: at once if a row or field already
        // shows, otherwise at a later call.
        screenToCheck_ = topScreen();
        checkTheScreenReached(false);
        return true;
    }
    ADD_FAILURE() << className << " never came; on top: " << topScreenClass() << "\n"
                  << screenDump();
    return false;
}

bool Person::waitForScreenShowing(const std::string& className, const std::string& text,
                                  double seconds) {
    if (!waitForScreen(className, seconds)) return false;
    // The text gets the full span again after the screen has come, so the whole call can take up
    // to twice the given time.
    if (waitUntil([&] { return topScreenShows(text); }, seconds)) return true;
    ADD_FAILURE() << className << " came but never showed \"" << text << "\":\n" << screenDump();
    return false;
}

bool Person::topScreenShows(const std::string& text) const {
    const auto screen = topScreen();
    if (!screen) return false;
    // A screen in a navigation stack shows its title in the stack's bar; the screen it covers
    // (still drawn while this one slides in) does not count.
    const sys::ViewPtr own = screen->view();
    const auto stack = screen->navigationController();
    const sys::ViewPtr bar =
        stack && !stack->isNavigationBarHidden() ? stack->navigationBar() : nullptr;
    const auto inTheScreen = [&](const View& v) {
        // Views outside the screen and its bar, such as those of another window, do not count,
        // even if they show the same text.
        return v.isDescendantOf(own.get()) || (bar && v.isDescendantOf(bar.get()));
    };
    const ScreenReading reading;
    return find([&](const View& v) { return inTheScreen(v) && reading.reads(v, text); },
                Reach::Sight) != nullptr;
}

}  // namespace journeys
