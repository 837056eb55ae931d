/*
 * Runs the paged goods grid in one of two forms chosen by type_: a category list with chooser,
 * filter panel and search button, or the goods found for a keyword. The type and keyword have to
 * be set before the view loads, because viewDidLoad builds the form from them. A choice in the
 * chooser or filter is stored first and then a new first page is requested, with pageParams()
 * turning the stored choice into parameters. Cell sizes and the header text are read back from the
 * list model. The editors' weight menu sends its own request and leaves the shown list as it is.
 */
#include "goods/catalogue/GoodsListVC.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "goods/catalogue/GoodsDisplayView.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsFilterListModel.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsListHeaderView.h"
#include "goods/catalogue/GoodsListModel.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/catalogue/GoodsSearchVC.h"
#include "goods/detail/GoodsDetailVC.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/TNActionSheet.h"
#include "ui/TNButtonItem.h"
#include "ui/TitleView.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsListVC, TNBaseCollectionViewController);

namespace {

constexpr double kSpacing = 10;
constexpr double kTitleWidth = 150;
constexpr double kTitleHeight = 30;
// Two such cells and three gaps of kSpacing fill a 320-point width: 10 + 145 + 10 + 145 + 10.
constexpr sys::Size kShortItem{145, 231};
constexpr std::int64_t kEditor = 1;

// The editor menu's items and the "type" each sends.
constexpr std::pair<const char*, const char*> kWeightActions[] = {
    {"置顶", "2"}, {"上调权重", "3"}, {"归位", "4"}, {"下调权重", "5"}, {"删除", "1"}};

}  // namespace

GoodsListVC::GoodsListVC() {
    // Model and cell are given by name, so these texts must follow any renaming of the classes.
    // The header text depends on this model, since viewForSupplementaryElementOfKind casts to
    // GoodsListModel.
    setModelName("GoodsListModel");
    setCellName("GoodsSelectCell");
}

GoodsListVC::~GoodsListVC() {
    // The holder lives on the window, not in this screen's view: it goes with the screen.
    if (filterView_) filterView_->removeFromSuperview();
}

void GoodsListVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    // The handlers hold the screen weakly. The screen owns its buttons, so a strong reference
    // would form a cycle, and the destructor that takes the filter holder off the window would not
    // run.
    const std::weak_ptr<GoodsListVC> weakSelf = sys::sharedFrom(this);
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->back();
    });
    // The category branch itself asks for no page: that happens when a category is picked, or when
    // chooserShown finds the list empty after the chooser closes. The keyword branch loads at
    // once.
    if (type_ == kCategoryList) {
        const auto item = setBarButtonWithNormalImg(
            *this, std::string("icon_search_50"), std::string("icon_search_50"),
            [weakSelf](sys::Control&) {
                if (const auto self = weakSelf.lock()) self->searchButtonClick();
            },
            goods_palette::kRightBarSide);
        // Stays null when the bar item holds no Button, which is why chooserShown checks it before
        // use.
        searchButton_ = item ? std::dynamic_pointer_cast<sys::Button>(item->customView()) : nullptr;
        initializeView();
    } else {
        initializeData();
    }
    // A type other than these two would be requested like a keyword list, but without the header.
    if (type_ == kCategoryList || type_ == kKeywordList) showHeaderView();
    setSupportPullDown(true);
    setSupportPullUp(true);
}

void GoodsListVC::initializeView() {
    const sys::ViewPtr root = view();
    const sys::Rect bounds = root->bounds();
    const std::weak_ptr<GoodsListVC> weakSelf = sys::sharedFrom(this);

    filterButton_ = sys::Button::withType(sys::ButtonType::Custom);
    filterButton_->setImage(sys::Image::named("text_filter"));
    filterButton_->setImage(sys::Image::named("text_filter"), sys::ControlState::Highlighted);
    filterButton_->sizeToFit();
    const sys::Size size = filterButton_->frame().size;
    // Puts the button flush with the right edge and 7.5 points below the top. In a 320-point view,
    // a 60 by 30 button gets its centre at (290, 22.5).
    filterButton_->setCenter({bounds.width() - size.width / 2, size.height / 2 + 7.5});
    filterButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFilter();
    });
    root->addSubview(filterButton_);

    // The check keeps a repeated call from adding a second chooser with a second observer.
    if (!displayView_) {
        // The chooser starts one full view height above its place, at y = -568 for a 568-point
        // view, so it is out of sight until it is shown.
        sys::Rect parked = bounds;
        parked.origin.y -= bounds.height();
        displayView_ = sys::View::make<GoodsDisplayView>(parked);
        displayView_->setDireciton(QYAnimationView::kDown);
        displayView_->setDelegate(
            std::static_pointer_cast<GoodsCategoryViewDelegate>(sys::sharedFrom(this)));
        root->addSubview(displayView_);
        displayView_->showProperty().addObserver(sys::sharedFrom(this),
                                                 [weakSelf](bool, bool shown) {
                                                     if (const auto self = weakSelf.lock())
                                                         self->chooserShown(shown);
                                                 });
    }

    // This must come after the block that makes the chooser; taken earlier, the weak pointer would
    // be empty and a tap on the title would do nothing. The handler ignores its own argument and
    // flips the chooser's current state, so the two stay in step even when picking a category
    // closes the chooser.
    const std::weak_ptr<GoodsDisplayView> weakChooser = displayView_;
    titleView_ = std::make_shared<TitleView>(sys::Rect{0, 0, kTitleWidth, kTitleHeight},
                                             [weakChooser](bool) {
                                                 const auto chooser = weakChooser.lock();
                                                 if (chooser)
                                                     chooser->viewShow(!chooser->show(), true);
                                             });
    titleView_->setTitle(kAllTitle);
    navigationItem()->setTitleView(titleView_);

    if (!filterView_) {
        // The holder is placed on the window and not in this view, so it can cover the whole
        // screen. Without a window it is still made, at 320 by 568, but attached to nothing.
        const auto window = AppDelegate::current() ? AppDelegate::current()->window() : nullptr;
        filterView_ = sys::View::make<GoodsFilterDisplayView>(window ? window->bounds()
                                                                     : sys::Rect{0, 0, 320, 568});
        filterView_->setDelegate(
            std::static_pointer_cast<GoodsFilterViewDelegate>(sys::sharedFrom(this)));
        if (window) window->addSubview(filterView_);
        filterView_->viewShow(false, false);
    }
}

void GoodsListVC::initializeData() {
    setTitle(keyword_);
    requestData(0);
}

// The class is registered before the reload, because the header is then dequeued under this
// identifier. showHeader_ has to be set before the layout call, which reserves the header's height
// only when it is true.
void GoodsListVC::showHeaderView() {
    collectionView()->registerClassForSupplementaryViewOfKind<GoodsListHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
    showHeader_ = true;
    TNBaseCollectionViewControllerModifyLayout(*collectionView()->collectionViewLayout());
    collectionView()->reloadData();
}

// Builds one of three forms. A category without a filter sends tid, uid and token; a category with
// a filter starts from the filter's own form; the keyword list sends token and word. The tid is ""
// until a category has been picked.
sys::Dictionary GoodsListVC::pageParams() const {
    const std::string tid = selectedItem_ ? selectedItem_->tid() : std::string();
    if (type_ == kCategoryList && !selFilterModel_) {
        return {{"tid", tid},
                {"uid", boyInfo_ ? boyInfo_->userID() : std::string()},
                {"token", UserCenter::currentUserAccessToken()}};
    }
    if (type_ == kCategoryList) {
        sys::Dictionary form = selFilterModel_->filterForm();
        // Set after the form is taken, so the current token and the category picked on this screen
        // win over values the form may already hold.
        form.set("token", UserCenter::currentUserAccessToken());
        form.set("tid", tid);
        return form;
    }
    return {{"token", UserCenter::currentUserAccessToken()}, {"word", keyword_}};
}

std::optional<HttpRequestTask> GoodsListVC::makeRequestTaskWithType(std::int64_t type) {
    // A first page starts again at the top; later pages keep the scroll position.
    if (type == 0) collectionView()->setContentOffset({0, 0});
    HttpRequestTask task =
        pageTask(type_ == kCategoryList ? kCategoryPath : kKeywordPath, type, pageParams());
    // Path and method belong together: the category path is posted to and the keyword path is read
    // with GET. Both follow type_, so a new type needs a decision in both places.
    task.requestMethod =
        type_ == kCategoryList ? HttpRequestEngine::kPost : HttpRequestEngine::kGet;
    return task;
}

// showHeaderView calls this again on a live layout, so it should only set values and never add to
// them.
void GoodsListVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({kSpacing, kSpacing, kSpacing, kSpacing});
    layout.setMinimumInteritemSpacing(kSpacing);
    layout.setMinimumLineSpacing(kSpacing);
    layout.setItemSize(GoodsSelectCell::cellSize());
    if (showHeader_) layout.setHeaderReferenceSize({view()->bounds().width(), kHeaderHeight});
}

sys::Size GoodsListVC::sizeForItemAtIndexPath(sys::CollectionView&, sys::CollectionViewFlowLayout&,
                                              const sys::IndexPath& indexPath) {
    const auto& items = collectionViewModel()->modelItemArray();
    // A row outside the model's items gets the normal size instead of reading past the end. Only
    // the category list uses lower cells; in the keyword list a goods with showStyle 1 keeps the
    // full size.
    if (type_ == kCategoryList && indexPath.row >= 0 &&
        static_cast<std::size_t>(indexPath.row) < items.size()) {
        const auto goods = std::dynamic_pointer_cast<GoodsItem>(items[indexPath.row]);
        if (goods && goods->showStyle() == 1) return kShortItem;
    }
    return GoodsSelectCell::cellSize();
}

std::shared_ptr<sys::CollectionReusableView> GoodsListVC::viewForSupplementaryElementOfKind(
    sys::CollectionView& collectionView, const std::string& kind, const sys::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<GoodsListHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    const auto model = std::dynamic_pointer_cast<GoodsListModel>(collectionViewModel());
    // The text is set even when it is empty, so a reused header doesn't keep the message of an
    // earlier page.
    if (header) header->label()->setText(model ? model->msg() : std::string());
    return header;
}

// Without the delegate a long press on the cell would not reach goodsCellLongPressed.
void GoodsListVC::collectionViewInitWithCell(TNCollectionViewCell& cell, const sys::IndexPath&) {
    if (auto* goodsCell = dynamic_cast<GoodsSelectCell*>(&cell)) {
        goodsCell->setDelegate(
            std::static_pointer_cast<GoodsSelectCellDelegate>(sys::sharedFrom(this)));
    }
}

void GoodsListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                        const sys::IndexPath&) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    if (!goods) return;
    auto detail = std::make_shared<GoodsDetailVC>();
    detail->setGid(goods->gid());
    AppDelegate::pushOnRootNavigator(detail);
}

// The choice is stored before the reload, because pageParams() reads these fields. Dropping the
// old filter makes the next request use the plain category form, and the filter panel is told the
// new tid for its next use.
void GoodsListVC::goodsCategoryViewSelectedItem(const std::shared_ptr<GoodsCategory_second>& item) {
    if (!item) return;
    type_ = kCategoryList;
    changeTitle(item->name());
    selectedItem_ = item;
    selFilterModel_ = nullptr;
    reloadForNewChoice();
    if (filterView_) filterView_->setTmpTid(item->tid());
    if (displayView_) displayView_->viewShow(false, true);
    collectionView()->setContentOffset({0, 0});
}

// selectedItem_ stays, so the filter works within the chosen category. A null filter brings back
// the plain category request.
void GoodsListVC::GoodsFilterSelected(const std::shared_ptr<GoodsFilterListModel>& filter) {
    if (filterView_) filterView_->viewShow(false, true);
    selFilterModel_ = filter;
    reloadForNewChoice();
}

void GoodsListVC::reloadForNewChoice() {
    supersedeRequestData(0);
}

// Closing the chooser without a pick still fills an empty grid; with no category chosen the
// request carries an empty tid. A list that already has items is left alone.
void GoodsListVC::chooserShown(bool shown) {
    if (searchButton_) searchButton_->setHidden(shown);
    if (!shown && collectionViewModel()->modelItemArray().empty()) requestData(0);
}

void GoodsListVC::changeTitle(const std::string& title) {
    if (titleView_) titleView_->setTitle(title);
}

void GoodsListVC::onClickFilter() {
    if (filterView_) filterView_->viewShow(true, true);
}

void GoodsListVC::searchButtonClick() {
    AppDelegate::pushOnRootNavigator(std::make_shared<GoodsSearchVC>());
}

// Does nothing when no user is signed in or the user is not an editor.
void GoodsListVC::goodsCellLongPressed(const std::shared_ptr<GoodsItem>& goods) {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!goods || !user || user->permission() != kEditor) return;
    const std::weak_ptr<GoodsListVC> weakSelf = sys::sharedFrom(this);
    TNActionSheet::Items items;
    for (const auto& [title, code] : kWeightActions) {
        items.push_back(TNButtonItem::itemWithTitle(
            title, [weakSelf, code = std::string(code), gid = goods->gid()] {
                if (const auto self = weakSelf.lock()) {
                    self->requestForChangedGoodsWeight({{"type", code}, {"gid", gid}});
                }
            }));
    }
    const auto sheet = TNActionSheet::create(std::string(), nullptr, nullptr,
                                             TNButtonItem::itemWithTitle("取消", [] {}), items);
    if (sheet) sheet->show();
}

void GoodsListVC::requestForChangedGoodsWeight(const sys::Dictionary& params) {
    // Both callbacks end the loading state started here, so a further way out of this request must
    // do so too.
    startloading();
    // The answer is the editor's who asked: once his session has ended, it shows nobody.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kWeightPath, HttpRequestEngine::kGet, 0, sys::Value(params), shared_from_this(),
        [scope](const auto&, const sys::Value& reply) {
            if (const auto self = scope.owner()) self->endLoading();
            const std::string message = TNDataWrapper::dataWrapperWithObject(reply)
                                            .getDataWrapperForKey("data")
                                            .getStringForKey("msg");
            // An empty message is replaced by kWeightDone, which asks the editor to wait for the
            // server. The grid isn't reloaded here, so it keeps its order until the next refresh.
            GlobalConfig::showAlertViewWithMessage(message.empty() ? kWeightDone : message, 0);
        },
        [scope](const auto&, const sys::Error& error) {
            if (const auto self = scope.owner()) self->endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void GoodsListVC::back() {
    if (const auto navigator = navigationController()) navigator->popViewControllerAnimated(true);
}
