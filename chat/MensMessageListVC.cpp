/*
 * Adjusts the inherited conversation list after the base class has loaded it, taking away the back
 * button and the right swipe and ending the table with a blank footer.
 */
#include "chat/MensMessageListVC.h"

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

SYS_REGISTER_CLASS(MensMessageListVC, MsgListVC);

void MensMessageListVC::viewDidLoad() {
    MsgListVC::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
    setEnableRightSwipe(false);
    // Room for the last row above the tab bar.
    tableView()->setTableFooterView(
        sys::Object::make<sys::View>(sys::Rect{0, 0, view()->frame().width(), 45}));
}
