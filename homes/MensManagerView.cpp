/*
 * Builds the men's tab bar around the summon button, which belongs to the CallManager made in the
 * constructor. Unread counts go through refreshMsgCount, which asks the base class only while
 * someone is signed in.
 */
#include "homes/MensManagerView.h"

#include "account/UserCenter.h"
#include "platform/uikit/Application.h"
#include "summon/CallManager.h"

MensManagerView::MensManagerView() {
    initializeView();
}

void MensManagerView::initializeView() {
    callManager_ = sys::Object::make<CallManager>();
    const auto button = callManager_->callView();
    // A centre in the bar's own coordinates, so half its size without its origin.
    button->setCenter({frame().width() / 2, frame().height() / 2});
    addSubview(button);
}

std::vector<std::string> MensManagerView::subViewControllerNames() const {
    return {"HomeOfMensVC", "RankListVC", "MensCollectionListVC", "MensMessageListVC"};
}

void MensManagerView::refreshMsgCount() {
    if (!UserCenter::hasLogin()) {
        sys::Application::shared().setApplicationIconBadgeNumber(-1);
        return;
    }
    HomeManagerView::refreshMsgCount();
}

void MensManagerView::refreshDressroom() {
    showNewMessageAtIndex(HomeTabIndexDressRoom);
}

void MensManagerView::refreshAllMessage() {
    refreshMsgCount();
}
