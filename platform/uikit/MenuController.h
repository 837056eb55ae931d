#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

namespace sys {

class View;

// The edit menu: the commands the first responder can perform, shown over a rectangle of a
// view. Headless: it keeps what it shows, and tests press its commands. It goes away when a
// touch begins anywhere, when the first responder resigns, and when a command is pressed.
class MenuController {
public:
    static MenuController& sharedMenuController();
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    // Where the menu points: `rect` in `view`'s coordinates.
    void setTargetRect(Rect rect, const std::shared_ptr<View>& view);
    Rect targetRect() const { return targetRect_; }
    std::shared_ptr<View> targetView() const { return targetView_.lock(); }

    bool isMenuVisible() const { return visible_; }
    // Showing asks the first responder which commands it can perform now; with none (or no
    // first responder) nothing shows.
    void setMenuVisible(bool visible, bool animated = false);
    // The commands that show, in the menu's order.
    const std::vector<EditAction>& commands() const { return commands_; }
    // The command's title in the menu ("拷贝" for Copy).
    static std::string titleFor(EditAction action);

    // Test driving: a tap on a command that shows: the menu goes, then the first responder
    // performs it. False when the command does not show.
    bool pressCommand(EditAction action);

    void resetForTesting();

private:
    friend class NoDestructor<MenuController>;
    MenuController();

    bool visible_ = false;
    std::vector<EditAction> commands_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
};

}  // namespace sys
