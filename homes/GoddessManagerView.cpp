#include "homes/GoddessManagerView.h"

#include <mutex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestReset.h"

namespace {
std::mutex& creationMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

std::shared_ptr<GoddessManagerView>& GoddessManagerView::instance() {
    // The bar leaves the notification centre when it is destroyed at exit, so the centre must
    // be made first (and so destroyed last).
    static const auto& center = sys::NotificationCenter::defaultCenter();
    (void)center;
    static std::shared_ptr<GoddessManagerView> bar;
    return bar;
}

std::shared_ptr<GoddessManagerView> GoddessManagerView::sharedInstance() {
    static const bool registered = (sys::TestReset::add([] { resetForTesting(); }), true);
    (void)registered;
    const std::lock_guard lock(creationMutex());
    auto& bar = instance();
    if (!bar) {
        bar = std::make_shared<GoddessManagerView>();
        bar->initializeData();
    }
    return bar;
}

void GoddessManagerView::resetForTesting() {
    std::shared_ptr<GoddessManagerView> bar;
    {
        const std::lock_guard lock(creationMutex());
        bar.swap(instance());
    }
    if (bar) bar->removeFromSuperview();
}

std::vector<std::string> GoddessManagerView::subViewControllerNames() const {
    return {"GoddessHomeVC", "RankListVC", "GoddessDressRoomListVC", "MessageManagerVC"};
}
