/*
 * Appends pasted text to the end of the view's text, then tells the delegate even if the
 * pasteboard was empty and nothing changed.
 */
#include "ui/WSTextView.h"

#include <memory>

#include "platform/uikit/Pasteboard.h"

bool WSTextView::canPerformAction(sys::EditAction action) const {
    (void)action;
    return true;
}

void WSTextView::paste() {
    const std::string& pasted = sys::Pasteboard::general().string();
    if (!pasted.empty()) setText(text() + pasted);
    if (const auto listener = std::dynamic_pointer_cast<WSTextViewDelegate>(delegate())) {
        listener->textViewPasteAction(*this);
    }
}
