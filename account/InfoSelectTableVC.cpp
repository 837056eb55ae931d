/*
 * Fetches a list of entries, shows them as rows and reports each tap to the completion block. The
 * request may be answered before or after the view is loaded: entries go into infoArray_ either
 * way, and the table reads its rows from there. Taps change selectionArray_, which shares its
 * entries with infoArray_, and the check marks are drawn from it.
 */
#include "account/InfoSelectTableVC.h"

#include <algorithm>

#include "account/GroupedTable.h"
#include "account/ReplyScope.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/HttpRequestEngine.h"

SYS_REGISTER_CLASS(InfoSelectTableVC, TNBaseViewController);

void InfoSelectTableVC::requestData() {
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        interface_, HttpRequestEngine::kGet, 0, sys::Value(), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            // A reply for a picker that is gone is dropped here, so the closure must reach the
            // members through self and not through a captured this.
            if (!self) return;
            const TNDataWrapper list = TNDataWrapper::dataWrapperWithObject(reply)
                                           .getDataWrapperForKey("data")
                                           .getDataWrapperForKey("list");
            // Entries are appended in reply order, and that order is the row order. A reply
            // without a list gives a count of 0 and adds nothing.
            for (std::size_t i = 0; i < list.count(); ++i) {
                self->infoArray_.push_back(std::make_shared<InfoItem>(
                    list.getDataWrapperForIndex(static_cast<std::int64_t>(i))));
            }
            // The table is still null when the reply arrives before the view is loaded; it then
            // finds the entries when it first asks for its rows.
            if (self->tableView_) self->tableView_->reloadData();
        },
        nullptr);
}

void InfoSelectTableVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    const auto self = sys::sharedFrom(this);
    tableView_ = addGroupedTable(*view(), self);
}

// Compares pointers, not ids, so two entries with equal id and name are still chosen separately.
bool InfoSelectTableVC::isSelected(const InfoItem* item) const {
    return std::any_of(selectionArray_.begin(), selectionArray_.end(),
                       [item](const auto& selected) { return selected.get() == item; });
}

std::int64_t InfoSelectTableVC::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(infoArray_.size());
}

std::shared_ptr<sys::TableViewCell> InfoSelectTableVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = sys::Object::make<sys::TableViewCell>(sys::TableViewCellStyle::Default,
                                                     kCellIdentifier);
    }
    const auto& item = infoArray_.at(static_cast<std::size_t>(indexPath.row));
    // Cells are reused, so text and accessory are set every time, including None; otherwise a
    // check mark from an earlier row could remain.
    cell->textLabel()->setFont(sys::Font::system(15));
    cell->textLabel()->setText(item->infoValue());
    cell->setAccessoryType(isSelected(item.get()) ? sys::TableViewCellAccessoryType::Checkmark
                                                  : sys::TableViewCellAccessoryType::None);
    return cell;
}

void InfoSelectTableVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                const sys::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto item = infoArray_.at(static_cast<std::size_t>(indexPath.row));
    // Tapping a chosen entry takes it out, in single selection too: the block then gets an empty
    // selection and the screen still closes.
    if (isSelected(item.get())) {
        std::erase(selectionArray_, item);
    } else {
        // Clearing before adding keeps at most one entry in single selection.
        if (selectionType_ == 0) selectionArray_.clear();
        selectionArray_.push_back(item);
    }
    // Reloads the whole table because a single choice may also uncheck a row other than the tapped
    // one.
    tableView.reloadData();
    // The block may release this screen (its opener drops it), so keep it until the end.
    const auto keepAlive = shared_from_this();
    if (selectionBlk_) selectionBlk_(selectionArray_);
    if (selectionType_ == 0) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    }
}
