#pragma once

#include <memory>
#include <string>

#include "platform/uikit/TextField.h"
#include "ui/TNBaseTableViewController.h"

namespace sys {
class Button;
}

// Base of the search screens: a paged table whose navigation bar is a search bar (a bordered
// box with a magnifier, the text field with the keyboard up at once, a clear button) and a
// cancel button that leaves the screen. The base runs no search: a subclass binds its list,
// shows the clear button as the text changes, starts the first page when the keyboard's search
// key is pressed (the field's should-return) and builds the request from the typed text.
class TNBaseSearchVC : public TNBaseTableViewController, public sys::TextFieldDelegate {
public:
    // The table of the base, the back button hidden, then the search bar.
    void viewDidLoad() override;
    // Builds the search bar as the title view and gives the field the keyboard focus.
    void initializeTitleView();

    // The field's placeholder; "搜索" in the base.
    virtual std::string placeholdString() const { return "搜索"; }
    // After every edit of the field's text; empty in the base.
    virtual void textFieldDidChanged() {}
    // Empties the field (without textFieldDidChanged) and hides the clear button.
    void onClickDel();
    // Takes the keyboard away and leaves the screen.
    void onClickCancle();

    const std::shared_ptr<sys::TextField>& textField() const { return textField_; }
    const std::shared_ptr<sys::Button>& delButton() const { return delButton_; }

private:
    std::shared_ptr<sys::TextField> textField_;
    std::shared_ptr<sys::Button> delButton_;
};
