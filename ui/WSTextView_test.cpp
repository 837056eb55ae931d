/*
 * Checks that pasting appends, that the delegate hears of each paste, and that the edit commands
 * tried are all allowed.
 */
#include "ui/WSTextView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/uikit/Pasteboard.h"
#include "testing/SandboxTest.h"

namespace {

// Records the text as it stands during the call, which proves that the delegate is told after the
// append.
struct PasteListener : WSTextViewDelegate {
    void textViewPasteAction(WSTextView& textView) override { pasted.push_back(textView.text()); }
    std::vector<std::string> pasted;
};

class WSTextViewTest : public testing::SandboxTest {};

TEST_F(WSTextViewTest, PasteAppendsAndTellsTheDelegate) {
    const auto view = sys::View::make<WSTextView>(sys::Rect{0, 0, 200, 80});
    const auto listener = std::make_shared<PasteListener>();
    view->setDelegate(listener);
    view->setText("x");
    // A paste at this cursor would give "abcx" instead of "xabc".
    view->setSelectedRange({0, 0});
    sys::Pasteboard::general().setString("abc");
    view->paste();
    EXPECT_EQ(view->text(), "xabc");

    // An empty paste changes nothing but is still reported, hence the two equal records.
    sys::Pasteboard::general().setString("");
    view->paste();
    EXPECT_EQ(view->text(), "xabc");
    EXPECT_EQ(listener->pasted, (std::vector<std::string>{"xabc", "xabc"}));

    for (const auto action : {sys::EditAction::Cut, sys::EditAction::Copy, sys::EditAction::Paste,
                              sys::EditAction::SelectAll}) {
        EXPECT_TRUE(view->canPerformAction(action));
    }
}

}  // namespace
