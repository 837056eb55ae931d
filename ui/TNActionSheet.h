#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/Session.h"
#include "platform/uikit/View.h"

namespace sys {
class Button;
}
class TNButtonItem;

// The app's own bottom sheet: a white panel that slides up over a dimmed screen, with an
// optional title and description view and one full-width button per item: the destructive
// item first, the others in order, the cancel item last. A button closes the sheet and runs
// its item's action; a tap on the dimmed background only closes it. While the panel slides
// the application ignores touches. The window keeps a shown sheet until it is dismissed. As an
// alert, a sheet acts only under the session it was shown under: once that has ended, a button
// only closes it.
class TNActionSheet : public sys::View {
public:
    using Items = std::vector<std::shared_ptr<TNButtonItem>>;

    static constexpr double kMargin = 30;
    static constexpr double kButtonHeight = 40;
    static constexpr double kDescriptionMaxHeight = 120;
    static constexpr double kSlideSeconds = 0.3;

    // None when there is neither a destructive nor a cancel nor any other item.
    static std::shared_ptr<TNActionSheet> create(std::optional<std::string> title,
                                                 sys::ViewPtr descriptionView,
                                                 std::shared_ptr<TNButtonItem> destructiveButton,
                                                 std::shared_ptr<TNButtonItem> cancelItem,
                                                 Items otherItems);

    TNActionSheet();

    // Adds the sheet to the application's first window and slides the panel in.
    void show();
    // Slides the panel out and removes the sheet.
    void dismiss();
    // Every item button's action: closes the sheet, then runs the item's action at once (while
    // the session it was shown under stands).
    void onButtonClicked(sys::Button& button);

    const std::shared_ptr<sys::Button>& backgroundButton() const { return background_; }
    const sys::ViewPtr& contentView() const { return content_; }
    // The item buttons, top to bottom.
    const std::vector<std::shared_ptr<sys::Button>>& buttons() const { return buttons_; }

private:
    void build(const std::optional<std::string>& title, const sys::ViewPtr& descriptionView,
               const std::shared_ptr<TNButtonItem>& destructive,
               const std::shared_ptr<TNButtonItem>& cancel, const Items& others);
    void addButton(const std::shared_ptr<TNButtonItem>& item, bool destructive, double& y);
    void slidePanel(bool in, std::function<void()> done);

    std::shared_ptr<sys::Button> background_;
    sys::ViewPtr content_;
    std::vector<std::shared_ptr<sys::Button>> buttons_;
    std::optional<Session> shownUnder_;
};
