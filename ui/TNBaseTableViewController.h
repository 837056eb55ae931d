#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/TableView.h"
#include "ui/EGORefreshTableHeaderView.h"
#include "ui/TNBaseViewController.h"
#include "ui/TNListPageLoader.h"
#include "ui/TNTableViewCell.h"

class TNGetMoreCell;
class TNListModel;

// Base of the paged list screens that show one column of rows. A subclass binds a cell class
// and a list-model class by name, switches pull-down refresh, load-more and the reply cache
// on, describes each page request (makeRequestTaskWithType) and starts the first page with
// requestData(0); the base builds the table, pages through the replies, keeps the refresh
// header and the load-more row in step, prefetches the next page two rows before the end and
// cancels its requests when it goes away.
class TNBaseTableViewController : public TNBaseViewController,
                                  public TNListPageLoader,
                                  public sys::TableViewDataSource,
                                  public sys::TableViewDelegate {
public:
    static constexpr const char* kGetMoreCellIdentifier = "RefreshFooter";

    TNBaseTableViewController();
    ~TNBaseTableViewController() override;

    // The plain table over the whole view: no indicators, no separators, clear, resizing with
    // the view, this screen its data source and delegate.
    void viewDidLoad() override;

    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<TNListModel>& tableViewModel() const { return tableViewModel_; }
    const std::string& cellName() const { return cellName_; }
    const std::string& modelName() const { return modelName_; }

    // Names the row cell class (also the reuse identifier) and the list-model class, which is
    // created now (an empty TNListModel for a name that is no list model).
    void bindTableCell(std::string cellName, std::string modelName);
    // The same, with the cells built by the interface file named after the cell class. Needs
    // the table, so it is called once the view has loaded.
    void bindTableCellWithNibName(std::string cellName, std::string modelName);

    bool supportPullDown() const { return supportPullDown_; }
    // On: the refresh header (created once) lies directly above the content. Off: it leaves
    // the table but is kept for a later on.
    void setSupportPullDown(bool on);
    bool supportPullUp() const { return supportPullUp_; }
    // On: a new load-more row, and prefetching of the next page.
    void setSupportPullUp(bool on);

    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const {
        return refreshHeader_;
    }
    const std::shared_ptr<TNGetMoreCell>& getMoreCell() const { return getMoreCell_; }

    // Called for every item cell once it has its item; subclasses set the cell's delegate.
    virtual void tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath& indexPath) {
        (void)cell, (void)indexPath;
    }

    // Table data source and delegate.
    std::int64_t numberOfSectionsInTableView(sys::TableView& tableView) override;
    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

protected:
    // A GET of one page of `path` on the stored cursor: a refresh forgets the cursor first, so
    // it asks for the first page; "nextpage" is added to `params`; this screen observes it.
    HttpRequestTask cursorPageTask(std::int64_t type, std::string path, sys::Dictionary params);

    std::shared_ptr<TNListModel> pageListModel() const override { return tableViewModel_; }
    std::shared_ptr<EGORefreshTableHeaderView> pageRefreshHeader() const override {
        return refreshHeader_;
    }
    void pageRequestDidStart(std::int64_t type) override;
    void pageLoadingDidEnd() override;
    void reloadPage() override;

private:
    // The row of the load-more cell: there are items and more pages.
    bool isGetMoreRow(std::int64_t row) const;
    void installRefreshHeader();
    std::shared_ptr<TNTableViewCell> makeItemCell();

    std::shared_ptr<sys::TableView> tableView_;
    std::shared_ptr<TNGetMoreCell> getMoreCell_;
    std::shared_ptr<EGORefreshTableHeaderView> refreshHeader_;
    std::shared_ptr<TNListModel> tableViewModel_;
    bool supportPullDown_ = false;
    bool supportPullUp_ = false;
    std::string cellName_;
    std::string modelName_;
    // The bound cell class's cellHeight, looked up once.
    TNTableViewCell::CellHeightFunction cellHeight_ = nullptr;
};
