/*
 * Shows a paged list of omnibuses filtered by tag words. Loading the view builds the controls and
 * then asks for the categories; the reply, good or failed, ends in refreshView, which asks for the
 * first page. Later changes come from the category panel, a tag on a row or a tag in the search
 * bar: they edit searchArray_ and go through searchChanged, which redraws the bar and starts the
 * load again. Requests read their tags from searchArray_ when they are built, so the array has to
 * be changed before a load is started.
 */
#include "feeds/OmnibusListVC.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "feeds/OmnibusDetailVC.h"
#include "feeds/OmnibusModel.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/CommonModelItem.h"
#include "ui/FormTextCollectionView.h"
#include "ui/FormTextView.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "ui/TitleView.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(OmnibusListVC, TNBaseTableViewController);

void OmnibusListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    // The views come before the data: the handlers of the category reply use titleView_,
    // categoryView_ and, through the chosen tag, searchTagsView_.
    initializeView();
    initializeData();
}

void OmnibusListVC::initializeView() {
    setSupportPullUp(true);
    setSupportPullDown(true);
    view()->setBackgroundColor(sys::Color::rgb255(230, 230, 230));
    createSearchView();
    createCategoryView();
    createTitleView();
    bindTableCellWithNibName(OmnibusCell::kNibName, "OmnibusListModel");
}

void OmnibusListVC::createSearchView() {
    const double width = view()->bounds().width();
    auto bar = std::make_shared<sys::View>(sys::Rect{0, 0, width, kSearchBarHeight});
    bar->setBackgroundColor(sys::Color::black());
    bar->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    view()->addSubview(bar);
    auto icon = std::make_shared<sys::ImageView>(sys::Rect{});
    icon->setImage(sys::Image::named("icon_search"));
    // The icon starts with an empty frame and takes its size from the image. This has to happen
    // before it is centred and before its right edge is read for the layout of the tags.
    icon->sizeToFit();
    icon->setCenter({25, kSearchBarHeight / 2});
    bar->addSubview(icon);
    // The tags fill the space from the icon's right edge to 25 points before the end of the bar.
    // In a bar 320 wide, an icon 16 wide ends at 25 + 8 = 33, so the holder is 320 - 33 - 25 = 262
    // wide.
    const double left = icon->frame().maxX();
    auto holder = std::make_shared<sys::View>(
        sys::Rect{left, (kSearchBarHeight - 20) / 2, width - left - 25, 20});
    bar->addSubview(holder);
    searchTagsView_ = sys::View::make<CircleTagsView>(holder->bounds());
    searchTagsView_->setShowDelCircle(true);
    searchTagsView_->setDelegate(
        std::dynamic_pointer_cast<CircleTagsViewDelegate>(shared_from_this()));
    holder->addSubview(searchTagsView_);

    // The table gives up at the top what the bar takes, so its bottom edge stays put: a table at y
    // 0 with height 480 becomes y 30 with height 450.
    sys::Rect table = tableView()->frame();
    table.origin.y = bar->frame().maxY();
    table.size.height -= kSearchBarHeight;
    tableView()->setFrame(table);
}

void OmnibusListVC::createCategoryView() {
    // A second call keeps the existing panel; without this check another one would be stacked on
    // the view.
    if (categoryView_) return;
    sys::Rect frame = view()->bounds();
    // The panel starts one full view height above the view, out of sight, until viewShow brings it
    // in.
    frame.origin.y -= view()->frame().height();
    categoryView_ = sys::View::make<FormTextCollectionView>(frame);
    categoryView_->setDireciton(QYAnimationView::kDown);
    categoryView_->setItemHeight(30);
    categoryView_->setSpaceSize({10, 10});
    categoryView_->setEdgeInsets({10, 10, 10, 10});
    // Room for four rows: 4 * 30 for the items plus five strips of 10 (top inset, three gaps,
    // bottom inset) makes 170.
    categoryView_->setMaxheight((30 + 10) * 4 + 10);
    auto sample = sys::View::make<FormTextView>();
    sample->setFontSize(12);
    sample->setCircle(true);
    sample->setBgSelColor(sys::Color::rgb255(38, 186, 18));
    categoryView_->setExampView(sample);
    // The block gets a weak pointer because the controller owns the panel; a strong one would make
    // a cycle. Emptying the array first means the duplicate check in addTagsToSearchArray cannot
    // match, so choosing the current category again still reloads the list.
    categoryView_->setSelBlock(whileAlive<OmnibusListVC>(
        weak_from_this(), [](OmnibusListVC& self, const std::shared_ptr<CommonModelItem>& item) {
            if (!item) return;
            self.titleView_->setTitle(item->name());
            self.searchArray_.clear();
            self.addTagsToSearchArray(item->name());
        }));
    view()->addSubview(categoryView_);
}

void OmnibusListVC::createTitleView() {
    // A tap on the title toggles the category panel. With no categories loaded it does nothing, so
    // an empty panel is not opened.
    titleView_ = sys::View::make<TitleView>(
        sys::Rect{0, 0, 150, 30},
        whileAlive<OmnibusListVC>(weak_from_this(), [](OmnibusListVC& self, bool) {
            if (self.categoryArray_.empty()) return;
            self.categoryView_->viewShow(!self.categoryView_->show(), true);
        }));
    navigationItem()->setTitleView(titleView_);
}

void OmnibusListVC::initializeData() {
    // Only the categories are requested here. The first page waits for refreshView, because the
    // first category supplies its tag.
    searchArray_.clear();
    requestOmnibusCategory();
}

void OmnibusListVC::requestOmnibusCategory() {
    // Both reply handlers call endLoading and refreshView, so a failed category request still
    // leads to a list, just without a category tag.
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCategoryPath, HttpRequestEngine::kGet, 0, sys::Value(sys::Dictionary{}),
        shared_from_this(),
        ReplyScope<OmnibusListVC>(this).whileOwned([](OmnibusListVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Value& reply) {
            self.endLoading();
            const TNDataWrapper list = TNDataWrapper::dataWrapperWithObject(reply)
                                           .getDataWrapperForKey("data")
                                           .getDataWrapperForKey("list");
            // A repeated request replaces the earlier categories instead of adding to them.
            self.categoryArray_.clear();
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(list.count()); ++i) {
                auto item = std::make_shared<CommonModelItem>();
                item->parseData(list.getDataWrapperForIndex(i));
                self.categoryArray_.push_back(std::move(item));
            }
            self.refreshView();
        }),
        ReplyScope<OmnibusListVC>(this).whileOwned(
            [](OmnibusListVC& self, const std::shared_ptr<RequestOperation>&, const sys::Error&) {
                self.endLoading();
                self.refreshView();
            }));
}

void OmnibusListVC::refreshView() {
    if (!categoryArray_.empty()) {
        selItem_ = categoryArray_.front();
        categoryView_->setModelsArray(categoryArray_);
        // Selecting the item leads to the panel's selection block, which sets the title and puts
        // the category name into searchArray_. With 通勤 as the first category, the first page is
        // asked for with tags "通勤".
        categoryView_->setSelModel(selItem_);
    } else {
        // No selection block runs without categories, so the title is set here and the request
        // below goes out with no tags.
        titleView_->setTitle(kTitle);
    }
    requestData(0);
}

// An empty tag or one already chosen returns before searchChanged, so it causes no request and
// leaves the scroll position alone.
void OmnibusListVC::addTagsToSearchArray(const std::string& tag) {
    if (tag.empty()) return;
    if (std::find(searchArray_.begin(), searchArray_.end(), tag) != searchArray_.end()) return;
    searchArray_.push_back(tag);
    searchChanged();
}

// The remaining tags keep their order: removing 通勤 from 通勤, 衬衫 leaves 衬衫. Removing the last tag
// leaves the list unfiltered.
void OmnibusListVC::removeTagsToSearchArray(const std::string& tag) {
    if (tag.empty()) return;
    if (const auto found = std::find(searchArray_.begin(), searchArray_.end(), tag);
        found != searchArray_.end())
        searchArray_.erase(found);
    searchChanged();
}

void OmnibusListVC::searchChanged() {
    searchTagsView_->setTagsArray(searchArray_);
    // The page of the earlier tags, if still on its way, is superseded: its reply is dropped.
    supersedeRequestData(0);
    tableView()->setContentOffset({0, 0});
}

std::optional<HttpRequestTask> OmnibusListVC::makeRequestTaskWithType(std::int64_t type) {
    std::string tags;
    // Joins the tags with commas: 通勤 and 衬衫 give "通勤,衬衫", no tags give "". Empty tags are kept out
    // by addTagsToSearchArray, so the text is empty only before the first tag and no comma is
    // lost.
    for (const std::string& tag : searchArray_) tags += (tags.empty() ? "" : ",") + tag;
    HttpRequestTask task = pageTask(kPath, type, sys::Dictionary{{"tags", tags}});
    // Type 1 asks for the following page and keeps the parameters made by pageTask. Any other type
    // starts from the beginning, so its "nextpage" is overwritten with an empty text.
    if (type != 1) task.params->set("nextpage", sys::Value(std::string()));
    return task;
}

void OmnibusListVC::tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath&) {
    // Rows report their advice button and tag taps to this controller. The pointer is weak, so a
    // row does not keep the controller alive.
    cell.setDelegate(weak_from_this());
}

void OmnibusListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                          const sys::IndexPath&) {
    const auto omnibus = std::dynamic_pointer_cast<OmnibusModel>(item);
    if (!omnibus) return;
    auto detail = sys::ViewController::make<OmnibusDetailVC>();
    // The id is set before the push, so the detail screen has it by the time it is shown.
    detail->setJid(omnibus->jid());
    AppDelegate::pushOnRootNavigator(detail);
}

void OmnibusListVC::OmnibusSelectAdvice(OmnibusCell& cell) {
    // The cart is optional: until setCart has been given one, the advice button has no effect.
    if (cart_ && cell.omnibus()) cart_->submitOmnibus(cell.omnibus());
}

void OmnibusListVC::omnibusCellSelectTag(const std::string& tag) {
    addTagsToSearchArray(tag);
}

void OmnibusListVC::CircleTagsViewSelectedTag(const std::string& tag) {
    removeTagsToSearchArray(tag);
}
