#include "homes/GoddessToolsView.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "homes/ToolsCell.h"
#include "homes/ToolsModelItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Color.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

GoddessToolsView::GoddessToolsView(sys::Rect frame) : BaseView(frame) {}

void GoddessToolsView::afterInit() {
    BaseView::afterInit();
    setBackgroundColor(sys::Color::whiteColor());
    tableView_ = sys::Object::make<sys::TableView>(bounds(), sys::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    const auto self = sys::sharedFrom(this);
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    tableView_->registerClass<ToolsCell>(ToolsCell::kIdentifier);
    addSubview(tableView_);

    const std::weak_ptr<GoddessToolsView> weakSelf = self;
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_TOOS_RECEIVE_SUCCESS,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto page = weakSelf.lock())
                                                                 page->refreshView();
                                                         });
}

void GoddessToolsView::setBoyinfo(std::shared_ptr<UserInfo> man) {
    boyinfo_ = std::move(man);
    requestForTools();
}

void GoddessToolsView::requestForTools() {
    const std::string uid = boyinfo_ ? boyinfo_->userID() : std::string();
    if (uid.empty()) return;
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", uid}, {"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            const TNDataWrapper list =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            std::vector<std::shared_ptr<ToolsModelItem>> rows;
            for (std::size_t i = 0; list.data().isArray() && i < list.count(); ++i) {
                auto row = std::make_shared<ToolsModelItem>();
                row->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
                rows.push_back(std::move(row));
            }
            self->dataArray_ = std::move(rows);
            self->tableView_->reloadData();
        },
        // The rows shown stay.
        [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
}

void GoddessToolsView::launchInquiry(ToolsCell& cell) {
    const auto indexPath = tableView_->indexPathForCell(cell);
    if (!indexPath || indexPath->row < 0 ||
        static_cast<std::size_t>(indexPath->row) >= dataArray_.size())
        return;
    const auto code = dataArray_[static_cast<std::size_t>(indexPath->row)]->toolCode();
    if (!code) return;
    // The man's id names the chat that sends the request.
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_SENDTOOLS, nullptr,
        sys::Value::dictionary({{"tool", toString(*code)}, {"uid", boyinfo_->userID()}}));
}

std::int64_t GoddessToolsView::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(dataArray_.size());
}

std::shared_ptr<sys::TableViewCell> GoddessToolsView::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ToolsCell>(
        tableView.dequeueReusableCellWithIdentifier(ToolsCell::kIdentifier, indexPath));
    if (!cell) return cell;
    cell->setToolsDelegate(std::static_pointer_cast<ToolsCellDelegate>(sys::sharedFrom(this)));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < dataArray_.size()) cell->setData(dataArray_[row]);
    return cell;
}

double GoddessToolsView::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) {
    return ToolsCell::kRowHeight;
}

void GoddessToolsView::didSelectRowAtIndexPath(sys::TableView& tableView,
                                               const sys::IndexPath& indexPath) {
    if (const auto cell =
            std::dynamic_pointer_cast<ToolsCell>(tableView.cellForRowAtIndexPath(indexPath)))
        cell->onClickConfirmButton();
}
