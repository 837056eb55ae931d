#pragma once

#include <string>

#include "platform/uikit/TextField.h"

// The delegate side of the sign-in forms' one-line fields: a line feed ends editing of the
// field and is never typed into it, whether it comes from the return key or pasted alone.
class LineFeedEndsEditing : public sys::TextFieldDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(sys::TextField& textField, sys::TextRange range,
                                                const std::string& replacement) override {
        (void)range;
        if (replacement != "\n") return true;
        textField.resignFirstResponder();
        return false;
    }
    bool textFieldShouldReturn(sys::TextField& textField) override {
        textField.resignFirstResponder();
        return true;
    }
};
