/*
 * Feeds one table from a list model and ties the paging of the list to what the table shows. Page
 * requests go out through the inherited loader, which calls back when a request starts, when it
 * ends and when the rows must be reloaded. The table's own callbacks read the model, add a
 * load-more row after the last item and ask for the next page when the user nears the end. The
 * loading flag and the model's cursor are what keep a page from being asked for twice or past the
 * end.
 */
#include "ui/TNBaseTableViewController.h"

#include "platform/uikit/ClassRegistry.h"
#include "ui/TNGetMoreCell.h"
#include "ui/TNListModel.h"
#include "ui/TNTableViewCell.h"

namespace {

// The request type for a following page; type 0 is a refresh from the first page.
constexpr std::int64_t kNextPage = 1;

}  // namespace

// Starts with an empty model because the table callbacks use it unchecked and may run before a
// subclass binds its own.
TNBaseTableViewController::TNBaseTableViewController()
    : tableViewModel_(std::make_shared<TNListModel>()) {}

TNBaseTableViewController::~TNBaseTableViewController() = default;

void TNBaseTableViewController::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    const sys::ViewPtr root = view();
    tableView_ = sys::View::make<sys::TableView>(root->bounds(), sys::TableViewStyle::Plain);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    tableView_->setBackgroundColor(sys::Color::clear());
    const auto self = sys::sharedFrom(this);
    tableView_->setDelegate(self);
    tableView_->setDataSource(self);
    root->addSubview(tableView_);
    // Pull-down may have been switched on before the table existed; the flag kept it until now.
    if (supportPullDown_) installRefreshHeader();
}

HttpRequestTask TNBaseTableViewController::cursorPageTask(std::int64_t type, std::string path,
                                                          sys::Dictionary params) {
    // Must come before pageTask, which builds the request on the stored cursor. A next page (type
    // 1) leaves the cursor as it is.
    if (type == 0) tableViewModel_->setNextPage(std::string());
    return pageTask(std::move(path), type, std::move(params));
}

void TNBaseTableViewController::bindTableCell(std::string cellName, std::string modelName) {
    cellName_ = std::move(cellName);
    modelName_ = std::move(modelName);
    cellHeight_ = TNTableViewCell::cellHeightFunction(cellName_);
    // The old model goes together with its items and cursor, so binding belongs before the first
    // page request.
    tableViewModel_ = TNListModel::createNamed(modelName_);
}

void TNBaseTableViewController::bindTableCellWithNibName(std::string cellName,
                                                         std::string modelName) {
    // Asking for the view loads it if needed, which creates the table used on the next line.
    view();
    // The class name serves as both file name and reuse identifier, the same identifier
    // cellForRowAtIndexPath dequeues with.
    tableView_->registerNib(cellName, cellName);
    bindTableCell(std::move(cellName), std::move(modelName));
}

void TNBaseTableViewController::setSupportPullDown(bool on) {
    supportPullDown_ = on;
    if (!tableView_) return;  // the header follows once the table exists
    if (on) {
        installRefreshHeader();
    } else if (refreshHeader_) {
        refreshHeader_->removeFromSuperview();
    }
}

// Safe to repeat: the header is created once and added only when it has no superview. For a table
// 400 high its frame runs from y -400 to 0, so it stays out of sight until the content is pulled
// down.
void TNBaseTableViewController::installRefreshHeader() {
    if (!refreshHeader_) {
        const sys::Rect table = tableView_->frame();
        refreshHeader_ = sys::View::make<EGORefreshTableHeaderView>(
            sys::Rect{0, -table.height(), table.width(), table.height()});
        refreshHeader_->setDelegate(sys::sharedFrom(this));
    }
    if (!refreshHeader_->superview()) tableView_->addSubview(refreshHeader_);
}

void TNBaseTableViewController::setSupportPullUp(bool on) {
    supportPullUp_ = on;
    // Off keeps the old cell; the row goes because numberOfRowsInSection checks the flag.
    if (on) {
        getMoreCell_ = sys::View::make<TNGetMoreCell>(sys::TableViewCellStyle::Default,
                                                      kGetMoreCellIdentifier);
    }
}

// Rows count from 0, so with 20 items and more pages this is row 20. Neither the pull-up flag nor
// an empty list is looked at here: numberOfRowsInSection decides whether such a row exists.
bool TNBaseTableViewController::isGetMoreRow(std::int64_t row) const {
    return tableViewModel_->hasMoreData() && row == tableViewModel_->numOfRowsInSection(0);
}

void TNBaseTableViewController::pageRequestDidStart(std::int64_t type) {
    if (type == kNextPage && getMoreCell_) getMoreCell_->startLoading();
}

// Called whichever kind of request ended, so both indicators are reset without asking which one
// was running.
void TNBaseTableViewController::pageLoadingDidEnd() {
    if (refreshHeader_) {
        refreshHeader_->egoRefreshScrollViewDataSourceDidFinishedLoading(tableView_.get());
    }
    if (getMoreCell_) getMoreCell_->stopLoading();
}

void TNBaseTableViewController::reloadPage() {
    if (tableView_) tableView_->reloadData();
}

std::int64_t TNBaseTableViewController::numberOfSectionsInTableView(sys::TableView& tableView) {
    (void)tableView;
    return tableViewModel_->numOfSections();
}

std::int64_t TNBaseTableViewController::numberOfRowsInSection(sys::TableView& tableView,
                                                              std::int64_t section) {
    (void)tableView;
    const std::int64_t count = tableViewModel_->numOfRowsInSection(section);
    // 20 items with a further page give 21 rows. An empty list gets no extra row even when its
    // reply named a next page.
    const bool getMoreRow = count > 0 && supportPullUp_ && tableViewModel_->hasMoreData();
    return getMoreRow ? count + 1 : count;
}

double TNBaseTableViewController::heightForRowAtIndexPath(sys::TableView& tableView,
                                                          const sys::IndexPath& indexPath) {
    // Tested first because this row lies one past the last item and has no item to measure.
    if (isGetMoreRow(indexPath.row)) return TNGetMoreCell::cellHeight();
    if (!cellHeight_) return 0;
    const auto width = static_cast<std::int64_t>(tableView.frame().width());
    return cellHeight_(tableViewModel_->itemForIndexPath(indexPath.section, indexPath.row), width)
        .value_or(0);
}

std::shared_ptr<TNTableViewCell> TNBaseTableViewController::makeItemCell() {
    auto cell = sys::ClassRegistry::create<TNTableViewCell>(cellName_);
    // A name that is not registered still gives a plain cell, so the table never receives null.
    if (!cell) cell = sys::View::make<TNTableViewCell>();
    cell->setReuseIdentifier(cellName_);
    sys::Rect frame = cell->frame();
    frame.size.width = tableView_->frame().width();
    cell->setFrame(frame);
    return cell;
}

std::shared_ptr<sys::TableViewCell> TNBaseTableViewController::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    const std::int64_t count = tableViewModel_->numOfRowsInSection(indexPath.section);
    if (isGetMoreRow(indexPath.row) && count > 0 && getMoreCell_) return getMoreCell_;

    auto cell = std::dynamic_pointer_cast<TNTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(cellName_));
    if (!cell) cell = makeItemCell();
    // The item is set before the hook runs, so a subclass sees a filled cell.
    cell->setData(tableViewModel_->itemForIndexPath(indexPath.section, indexPath.row));
    tableViewInitWithCell(*cell, indexPath);

    // True for the second-to-last item: with 20 items, row 18. The loading test stops a rebuilt
    // row from asking again. A single item never matches, as its row would have to be -1, so there
    // only a tap loads more.
    if (count == indexPath.row + 2 && tableViewModel_->hasMoreData() && !isLoading() &&
        supportPullUp_) {
        requestData(kNextPage);
    }
    return cell;
}

void TNBaseTableViewController::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                        const sys::IndexPath& indexPath) {
    // Deselected before anything else, so the row does not stay highlighted on either path.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (isGetMoreRow(indexPath.row)) {
        requestData(kNextPage);
        return;
    }
    if (auto item = tableViewModel_->itemForIndexPath(indexPath.section, indexPath.row)) {
        TNBaseTableViewControllerItemSelected(item, indexPath);
    }
}
