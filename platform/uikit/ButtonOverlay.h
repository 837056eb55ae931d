#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {

class Button;
class Window;

// A view laid over a whole window, dimming it, with numbered buttons that close it: what the
// alert and the action sheet share. A press (a tap on a button, or pressButtonAtIndex /
// pressButtonWithTitle from a test) removes the view, then hands the index to buttonPressed()
// as long as what it was shown under still holds (see setActingScope).
class ButtonOverlay : public View {
public:
    // Whether what an alert or a sheet was shown under still holds.
    using StillHolds = std::function<bool()>;
    // Asked, when one is shown, for what it is shown under.
    using ActingScope = std::function<StillHolds()>;

    // Installed once by the app (the client's session: an alert or a sheet shown under a
    // session acts only while that session stands). A press of one whose scope no longer holds
    // only takes it away: no block runs and its delegate hears nothing. Without a scope every
    // one acts.
    static void setActingScope(ActingScope scope);

    std::int64_t numberOfButtons() const { return static_cast<std::int64_t>(titles_.size()); }
    // "" outside the buttons.
    std::string buttonTitleAtIndex(std::int64_t index) const;

    bool isVisible() const { return superview() != nullptr; }
    // Removes the view without running anything.
    void dismissWithClickedButtonIndex(std::int64_t index, bool animated);
    // What a tap on the button does; false (and nothing happens) for an index outside the
    // buttons or while the view is not shown.
    bool pressButtonAtIndex(std::int64_t index);
    // Presses the first button with that title.
    bool pressButtonWithTitle(const std::string& title);

protected:
    // Answers the new button's index.
    std::int64_t appendButton(std::string title);
    // Lays the view over `window`, built afresh for its bounds; without a window nothing shows
    // and `missing` is logged.
    void showOver(const std::shared_ptr<Window>& window, const std::string& missing);
    // Fills `area` with the view's contents, starting from dimmedCover().
    virtual void build(const Rect& area) = 0;
    // Empties the view and makes it cover `area`, dimmed.
    void dimmedCover(const Rect& area);
    // A system button with the title of button `index` that presses it when tapped.
    std::shared_ptr<Button> makeButton(std::int64_t index);
    // After a press has removed the view (which stays alive until this returns), while what
    // it was shown under holds.
    virtual void buttonPressed(std::int64_t index) = 0;
    // Called as the view is shown: keeps what it is shown under.
    void keepActingScope();

private:
    std::vector<std::string> titles_;
    // What the view was shown under; empty: it always acts.
    StillHolds shownUnder_;
};

}  // namespace sys
