/*
 * Adds the size row to the shared profile editor. setupInfoArray appends it after the base class's
 * rows, and didSelectRowAtIndexPath sends that one row to MensSizeVC and leaves the others to the
 * base. When the size screen runs its block, the rows are built again from the current user and
 * the table reloads.
 */
#include "homes/MensInfoModificationVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/TableView.h"
#include "wardrobe/MensSizeVC.h"

SYS_REGISTER_CLASS(MensInfoModificationVC, ProfileEditorVC);

std::string MensInfoModificationVC::sizeText(const UserInfo& user) {
    std::string text;
    if (!user.height().empty()) text += " " + user.height() + "cm";
    if (!user.weight().empty()) text += " " + user.weight() + "kg";
    if (!user.age().empty()) text += " " + user.age() + "年";
    return text;
}

void MensInfoModificationVC::setupInfoArray() {
    // The base rows must come first: the size has to land at index kSizeRow, 8, which the
    // selection compares against.
    ProfileEditorVC::setupInfoArray();
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (user) infoArray().push_back({"尺码", sizeText(*user)});
}

void MensInfoModificationVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                     const sys::IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) != kSizeRow) {
        ProfileEditorVC::didSelectRowAtIndexPath(tableView, indexPath);
        return;
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto size = sys::ViewController::make<MensSizeVC>();
    // The editor may be gone when the block runs; it then does nothing.
    const std::weak_ptr<MensInfoModificationVC> weakSelf =
        std::static_pointer_cast<MensInfoModificationVC>(sys::sharedFrom(this));
    size->setBlock([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->setupInfoArray();
        self->tableView()->reloadData();
    });
    push(size);
}
