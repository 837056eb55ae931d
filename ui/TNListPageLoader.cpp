#include "ui/TNListPageLoader.h"

#include "account/ReplyScope.h"
#include "platform/foundation/RunLoop.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/TNBaseViewController.h"
#include "ui/TNListModel.h"
#include "ui/TNListReplyCache.h"

namespace {

constexpr std::int64_t kRefresh = 0;
constexpr std::int64_t kSuccessCode = 200;

}  // namespace

TNListPageLoader::~TNListPageLoader() {
    if (askedForPages_) HttpRequestEngine::sharedInstance().cancelTaskByObserver(observer_);
}

TNBaseViewController& TNListPageLoader::screen() {
    return dynamic_cast<TNBaseViewController&>(*this);
}

const TNBaseViewController& TNListPageLoader::screen() const {
    return dynamic_cast<const TNBaseViewController&>(*this);
}

std::optional<HttpRequestTask> TNListPageLoader::makeRequestTaskWithType(std::int64_t type) {
    (void)type;
    return std::nullopt;
}

HttpRequestTask TNListPageLoader::pageTask(std::string path, std::int64_t type,
                                           sys::Dictionary params) {
    const auto model = pageListModel();
    params.set("nextpage", sys::Value(type == 0 || !model ? std::string("0") : model->nextPage()));
    HttpRequestTask task;
    task.requestUrl = std::move(path);
    task.params = std::make_shared<sys::Dictionary>(std::move(params));
    task.observer = screen().weak_from_this();
    task.requestType = type;
    return task;
}

void TNListPageLoader::requestData(std::int64_t type) {
    if (isLoading()) return;
    const std::optional<HttpRequestTask> task = makeRequestTaskWithType(type);
    if (!task) return;
    const std::uint64_t generation = ++generation_;
    loading_ = true;

    const std::weak_ptr<sys::ViewController> weakScreen = screen().weak_from_this();
    observer_ = weakScreen;
    askedForPages_ = true;
    // A page belongs to the session that asked for it: the engine hands it to the screen and
    // the reply cache (kept per account) only while that session stands.
    const ReplyScope<sys::ViewController> scope(weakScreen.lock());
    auto succeeded = [this, scope, type, generation](
                         const std::shared_ptr<RequestOperation>& operation,
                         const sys::Value& reply) {
        if (!scope.owner() || generation != generation_) return;
        const TNDataWrapper envelope = TNDataWrapper::dataWrapperWithObject(reply);
        const std::int64_t code = envelope.getIntegerForKey("errCode");
        if (code == kSuccessCode) {
            onRequestSuccess(operation);
        } else {
            onRequestFail(operation, type, sys::Error{envelope.getStringForKey("errMsg"), code});
        }
    };
    auto failed = [this, scope, type, generation](
                      const std::shared_ptr<RequestOperation>& operation, const sys::Error& error) {
        if (scope.owner() && generation == generation_) onRequestFail(operation, type, error);
    };
    // The page is no longer on its way, however it ended (its reply handled already, or heard
    // by nobody): unless the screen has asked again from its handlers meanwhile.
    auto ended = [this, weakScreen, generation] {
        if (weakScreen.lock() && generation == generation_) loading_ = false;
    };
    const auto operation = HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        task->requestUrl, task->requestMethod, type, sys::Value(task->params),
        task->observer.lock(), std::move(succeeded), std::move(failed), std::move(ended));
    if (!operation) return;

    TNBaseTableViewControllerRequestStart();
    pageRequestDidStart(type);
    if (type == kRefresh && pageListModel()->modelItemArray().empty()) screen().startloading();
}

void TNListPageLoader::supersedeRequestData(std::int64_t type) {
    // The running request is left to end (cancelling by observer would also cancel the
    // screen's other requests); its reply is dropped.
    if (isLoading()) {
        ++generation_;
        loading_ = false;
    }
    requestData(type);
}

void TNListPageLoader::onRequestSuccess(const std::shared_ptr<RequestOperation>& operation) {
    screen().endLoading();
    pageLoadingDidEnd();
    const sys::Value& reply = operation->responseObject();
    pageListModel()->parseData(TNDataWrapper::dataWrapperWithObject(reply),
                               operation->requestType());
    TNBaseTableViewControllerRequestSuccess();
    if (supportCache_) {
        // The queue writes a copy, so nothing it reads is shared with the main thread.
        TNListReplyCache::sharedInstance().store(cacheFilePath(), reply.deepCopy(false));
    }
    reloadPage();
    loading_ = false;
}

void TNListPageLoader::onRequestFail(const std::shared_ptr<RequestOperation>& operation,
                                     std::int64_t type, const sys::Error& error) {
    (void)operation;
    screen().endLoading();
    pageLoadingDidEnd();
    loading_ = false;
    if (implementsRequestFailedWithError()) {
        TNBaseTableViewControllerRequestFailedWithError(error);
    } else {
        GlobalConfig::showAlertViewWithMessage(error.domain, 0);
    }
    // A failed next page keeps the items and the cursor, so the page can be asked for again;
    // the kept reply stands in for a failed refresh only.
    if (supportCache_ && type == kRefresh) showCachedReply();
}

void TNListPageLoader::showCachedReply() {
    const std::optional<sys::Value> reply = TNListReplyCache::load(cacheFilePath());
    if (!reply) return;
    const std::shared_ptr<TNListModel> model = pageListModel();
    model->parseData(TNDataWrapper::dataWrapperWithObject(*reply), kRefresh);
    model->setNextPage(std::nullopt);
    reloadPage();
}

void TNListPageLoader::cancelRequest() {
    HttpRequestEngine::sharedInstance().cancelTaskByObserver(screen().weak_from_this());
}

std::string TNListPageLoader::cacheFileName() const {
    return screen().className();
}

std::filesystem::path TNListPageLoader::cacheFilePath() const {
    return TNListReplyCache::pathForName(cacheFileName());
}

void TNListPageLoader::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) {
    (void)view;
    requestData(kRefresh);
}

bool TNListPageLoader::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView& view) {
    (void)view;
    return isLoading();
}

std::optional<sys::Date> TNListPageLoader::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView& view) {
    (void)view;
    return sys::RunLoop::main().date();
}

void TNListPageLoader::scrollViewDidScroll(sys::ScrollView& scrollView) {
    if (const auto header = pageRefreshHeader()) header->egoRefreshScrollViewDidScroll(scrollView);
}

void TNListPageLoader::scrollViewDidEndDragging(sys::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    if (const auto header = pageRefreshHeader()) {
        header->egoRefreshScrollViewDidEndDragging(scrollView);
    }
}
