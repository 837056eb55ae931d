#pragma once

#include "platform/uikit/Label.h"

namespace sys {

// A label whose text a long press offers to copy: the label becomes first responder and the
// edit menu shows the copy command over it; copying puts the whole text on the general
// pasteboard. Its long-press recogniser is installed by afterInit().
class CopyableLabel : public Label {
public:
    CopyableLabel();
    explicit CopyableLabel(Rect frame);

    bool canBecomeFirstResponder() const override { return true; }
    // Copy, while there is text.
    bool canPerformAction(EditAction action) const override;
    void copy() override;

protected:
    void afterInit() override;

private:
    void longPressBegan();
};

}  // namespace sys
