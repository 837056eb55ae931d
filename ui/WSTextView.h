#pragma once

#include "platform/uikit/TextView.h"

class WSTextView;

// A WSTextView's delegate may also hear its pastes.
class WSTextViewDelegate : public sys::TextViewDelegate {
public:
    virtual void textViewPasteAction(WSTextView& textView) { (void)textView; }
};

// A text view whose edit menu offers every command and whose paste puts the pasteboard's text
// at the end, whatever the selection, then tells a WSTextViewDelegate.
class WSTextView : public sys::TextView {
public:
    using sys::TextView::TextView;

    bool canPerformAction(sys::EditAction action) const override;
    void paste() override;
};
