#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/uikit/ScrollView.h"
#include "shell/HttpRequestTask.h"
#include "shell/RequestOperation.h"
#include "ui/EGORefreshTableHeaderView.h"
#include "ui/TNBaseTableViewData.h"

class TNBaseViewController;
class TNListModel;

// The page cycle the paged list screens share (TNBaseTableViewController and
// TNBaseCollectionViewController): one page request at a time through the request engine,
// the reply handed to the list model, the screen's spinners and refresh controls stopped on
// every reply or failure, the error toast, the last reply kept in a cache file and shown after
// a failed refresh, and the refresh header's questions and scroll events. A screen derives from
// it beside TNBaseViewController and provides the list model, its refresh header, the reload
// and the stopping of its own controls.
class TNListPageLoader : public TNBaseTableViewData,
                         public EGORefreshTableHeaderDelegate,
                         public virtual sys::ScrollViewDelegate {
public:
    TNListPageLoader() = default;
    TNListPageLoader(const TNListPageLoader&) = delete;
    TNListPageLoader& operator=(const TNListPageLoader&) = delete;
    // Cancels the screen's pending GET requests (those tagged with the screen as observer).
    ~TNListPageLoader() override;

    // Asks for one page: type 0 the first page (refresh), 1 the next. A call while a page
    // request runs is dropped, not queued; a screen without a task for the type asks nothing.
    void requestData(std::int64_t type);
    // Asks for one page even while one is on its way: the running request is superseded and
    // its reply, whenever it comes, is dropped.
    void supersedeRequestData(std::int64_t type);
    // The request of one page; none (the base) makes no request. Subclasses give the path, the
    // method, the parameters ("nextpage": "0" for type 0, the model's nextPage() for type 1) and,
    // to have it cancelled with the screen, the screen as observer.
    virtual std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type);
    // The usual page request: a GET of `path` with `params` and "nextpage" ("0" for a refresh,
    // the list model's cursor for the next page), the screen as observer.
    HttpRequestTask pageTask(std::string path, std::int64_t type, sys::Dictionary params);
    // The two halves of a reply.
    virtual void onRequestSuccess(const std::shared_ptr<RequestOperation>& operation);
    virtual void onRequestFail(const std::shared_ptr<RequestOperation>& operation,
                               std::int64_t type, const sys::Error& error);
    // Cancels the pending GET requests tagged with the screen.
    void cancelRequest();

    // True from the moment a page request is issued until its reply or failure is handled, or
    // else until the engine ends it (a reply of an ended session reaches no handler but ends
    // the request all the same).
    bool isLoading() const { return loading_; }

    // With the cache on, every successful page is kept, and a failed refresh shows the kept
    // reply, without paging.
    bool supportCache() const { return supportCache_; }
    void setSupportCache(bool on) { supportCache_ = on; }
    // The screen's name for its cache file: its class name unless overridden. Two screens of
    // one name share the file.
    virtual std::string cacheFileName() const;
    // Where the signed-in user's reply of this screen is kept.
    std::filesystem::path cacheFilePath() const;

    // A pull refreshes; the header does not arm while a page loads; the last update is now.
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView& view) override;
    std::optional<sys::Date> egoRefreshTableHeaderDataSourceLastUpdated(
        EGORefreshTableHeaderView& view) override;
    // The list's scroll events go to the refresh header, whenever one exists.
    void scrollViewDidScroll(sys::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(sys::ScrollView& scrollView, bool willDecelerate) override;

protected:
    virtual std::shared_ptr<TNListModel> pageListModel() const = 0;
    virtual std::shared_ptr<EGORefreshTableHeaderView> pageRefreshHeader() const = 0;
    // The engine took a request of `type`.
    virtual void pageRequestDidStart(std::int64_t type) { (void)type; }
    // A reply or failure arrived: the refresh header and the load-more control stop.
    virtual void pageLoadingDidEnd() = 0;
    // Shows the list model again.
    virtual void reloadPage() = 0;

private:
    TNBaseViewController& screen();
    const TNBaseViewController& screen() const;
    // Shows the kept reply in place of a failed refresh.
    void showCachedReply();

    // A page request is on its way.
    bool loading_ = false;
    bool supportCache_ = false;
    // The screen, kept to cancel its requests while it is being destroyed.
    std::weak_ptr<const void> observer_;
    bool askedForPages_ = false;
    // Bumped by every page request; a reply or an ending of an older generation is stale.
    std::uint64_t generation_ = 0;
};
