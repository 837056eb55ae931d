/*
 * Draws a two-pane category picker: a table of first-level icons in the left quarter and a grid of
 * second-level entries in the rest. afterInit() builds both lists and then requests the tree; a
 * reply replaces model_ and reloads them. The lists share model_ and firstSelectedIndex_, and
 * entryCount() is the common bounds check for the grid. A tap in the table moves the index and
 * reloads, while a tap on a grid entry with a tid goes to the weakly held delegate.
 */
#include "goods/catalogue/GoodsCategoryView.h"

#include "account/ReplyScope.h"

#include <cstdio>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsCategoryCell.h"
#include "goods/catalogue/GoodsCategoryModel.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/HttpRequestEngine.h"
#include "ui/LoadingView.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

const sys::Color kChooserLineGrey = sys::Color::rgb255(213, 213, 213);
constexpr double kColumnHeaderHeight = 26;
constexpr std::int64_t kIconTag = 1;

// The format must hold exactly one %ld, which the cast to long matches. Names are cut at 63
// characters, since snprintf keeps the last byte for the terminator.
std::string numbered(const char* format, std::int64_t number) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<long>(number));
    return name;
}

}  // namespace

GoodsCategoryView::GoodsCategoryView(sys::Rect frame) : BaseView(frame) {}

void GoodsCategoryView::afterInit() {
    BaseView::afterInit();
    // The lists must exist before the request goes out, because its reply handler ends in
    // refreshView(), which uses both without a null check.
    initializeView();
    firstSelectedIndex_ = 0;
    initializeData();
}

void GoodsCategoryView::initializeView() {
    const double width = bounds().width();
    const double height = bounds().height();
    setBackgroundColor(sys::Color::whiteColor());

    auto left = std::make_shared<sys::View>(sys::Rect{0, 0, width / 4, height});
    left->setBackgroundColor(sys::Color::whiteColor());
    tableView_ = sys::View::make<sys::TableView>(sys::Rect{0, 0, width / 4, height});
    tableView_->setBackgroundColor(sys::Color::clear());
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    auto header = std::make_shared<sys::View>(sys::Rect{0, 0, width / 4, kColumnHeaderHeight});
    header->setBackgroundColor(sys::Color::whiteColor());
    tableView_->setTableHeaderView(header);
    // A shared pointer to the view exists only once a shared_ptr owns it, which is not yet so in
    // the constructor. That is why this set-up runs from afterInit().
    const auto self = sys::sharedFrom(this);
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    left->addSubview(tableView_);
    auto line = std::make_shared<sys::View>(sys::Rect{width / 4 - 0.5, 0, 0.5, height});
    line->setBackgroundColor(kChooserLineGrey);
    left->addSubview(line);
    addSubview(left);

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    // Half a point less than a quarter leaves room for the left inset and still gives three
    // columns. For a width of 320 the grid is 240 wide: 0.5 + 3 * 79.5 = 239 fits, while a fourth
    // item would not.
    layout->setItemSize({width / 4 - 0.5, GoodsCategoryCell::cellSize().height});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset({0, 0.5, 0, 0});
    collectionView_ = sys::View::make<sys::CollectionView>(
        sys::Rect{width / 4, 0, width * 3 / 4, height}, layout);
    collectionView_->setBackgroundColor(sys::Color::whiteColor());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass<GoodsCategoryCell>(kCellIdentifier);
    collectionView_->setDataSource(std::static_pointer_cast<sys::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<sys::CollectionViewDelegate>(self));
    addSubview(collectionView_);
    // The spinner stays in front of the lists.
    if (refreshIndicator()) bringSubviewToFront(refreshIndicator().get());
}

void GoodsCategoryView::initializeData() {
    requestCatagoryList();
}

void GoodsCategoryView::requestCatagoryList() {
    if (refreshIndicator()) refreshIndicator()->startAnimating();
    // Without a signed-in user the request still goes out, with an empty token.
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // Both handlers hold the scope by value and stop when owner() returns null, before they touch
    // the view or show a message.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/search/sort_list", HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", user ? user->accessToken() : std::string()}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            if (self->refreshIndicator()) self->refreshIndicator()->stopAnimating();
            // A reply that is no dictionary still installs a new, empty model, so the old tree
            // goes away. The failure handler below leaves model_ as it was.
            auto model = std::make_shared<GoodsCategoryModel>();
            if (const auto envelope = reply.asDictionary()) model->initWithDictionary(*envelope);
            self->model_ = std::move(model);
            self->setBackgroundColor(sys::Color::whiteColor());
            self->refreshView();
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = scope.owner();
            if (!self) return;
            if (self->refreshIndicator()) self->refreshIndicator()->stopAnimating();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void GoodsCategoryView::refreshView() {
    tableView_->reloadData();
    collectionView_->reloadData();
    // The grid may now hold another category's entries, so an old scroll position would mean
    // nothing; the jump is not animated.
    collectionView_->setContentOffset({0, 0}, false);
}

void GoodsCategoryView::confirmWithItem(const std::shared_ptr<GoodsCategory_second>& item) {
    if (const auto delegate = delegate_.lock()) delegate->goodsCategoryViewSelectedItem(item);
}

// The chosen index outlives a reload of the tree, so it is checked against the current one: index
// 2 in a tree of one category gives 0. The blank fillers count too, so a category with three
// children gives 16.
std::size_t GoodsCategoryView::entryCount() const {
    if (!model_ || firstSelectedIndex_ < 0) return 0;
    const auto& firsts = model_->categoryArray();
    const auto index = static_cast<std::size_t>(firstSelectedIndex_);
    return index < firsts.size() ? firsts[index]->categoryArray().size() : 0;
}

std::int64_t GoodsCategoryView::numberOfRowsInSection(sys::TableView& tableView,
                                                      std::int64_t section) {
    (void)tableView, (void)section;
    return model_ ? static_cast<std::int64_t>(model_->categoryArray().size()) : 0;
}

std::shared_ptr<sys::TableViewCell> GoodsCategoryView::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    // A new cell gets its icon view once; a recycled one already has it, and the code below finds
    // it by tag in both cases.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kRowIdentifier);
    if (!cell) {
        cell =
            std::make_shared<sys::TableViewCell>(sys::TableViewCellStyle::Default, kRowIdentifier);
        cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(sys::Color::whiteColor());
        auto icon = std::make_shared<sys::ImageView>(sys::Rect{20, 0, kIconSize, kIconSize});
        icon->setContentMode(sys::ContentMode::ScaleAspectFit);
        icon->setTag(kIconTag);
        cell->contentView()->addSubview(icon);
    }
    const auto icon = std::static_pointer_cast<sys::ImageView>(cell->viewWithTag(kIconTag));
    // The row must come from the current tree: at() throws for a row past its end, and model_ is
    // not checked for null. numberOfRowsInSection() offers no rows while there is no model.
    const auto& first = model_->categoryArray().at(static_cast<std::size_t>(indexPath.row));
    const std::int64_t number = indexPath.row + 1;
    const bool chosen = indexPath.row == firstSelectedIndex_;
    // The chosen row does not fall back to photo(): with an empty photo_sec() it takes the bundled
    // "sel" icon. Names count from 1, so row 2 gives "item_goods_3", or "item_goods_sel_3" when
    // chosen.
    const std::string& url = chosen ? first->photo_sec() : first->photo();
    // A recycled icon may still be loading the picture of its former row, which could arrive late
    // and replace a bundled icon set below.
    sys::cancelCurrentImageLoad(*icon);
    if (!url.empty()) {
        sys::setImageWithURL(icon, imageUrlAdjustWithType(url, 2));
    } else {
        // The bundle draws the icons of the first five rows.
        const char* format = chosen ? "item_goods_sel_%ld" : "item_goods_%ld";
        icon->setImage(sys::Image::named(numbered(format, number)));
    }
    return cell;
}

double GoodsCategoryView::heightForRowAtIndexPath(sys::TableView& tableView,
                                                  const sys::IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return kRowHeight;
}

void GoodsCategoryView::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                const sys::IndexPath& indexPath) {
    (void)tableView;
    if (indexPath.row == firstSelectedIndex_) return;
    firstSelectedIndex_ = indexPath.row;
    // The full reload also redraws the row that was chosen before, which has to go back to its
    // plain icon.
    refreshView();
}

std::int64_t GoodsCategoryView::numberOfItemsInSection(sys::CollectionView& collectionView,
                                                       std::int64_t section) {
    (void)collectionView, (void)section;
    return static_cast<std::int64_t>(entryCount());
}

std::shared_ptr<sys::CollectionViewCell> GoodsCategoryView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GoodsCategoryCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const auto index = static_cast<std::size_t>(indexPath.item());
    // entryCount() > index proves that model_ is set and the chosen index is in range, so the
    // unchecked subscripts below hold.
    if (cell && index < entryCount()) {
        const auto& first = model_->categoryArray()[static_cast<std::size_t>(firstSelectedIndex_)];
        cell->setModelItem(first->categoryArray()[index]);
    }
    return cell;
}

void GoodsCategoryView::didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                                 const sys::IndexPath& indexPath) {
    (void)collectionView;
    const auto index = static_cast<std::size_t>(indexPath.item());
    // The same check as in cellForItemAtIndexPath() guards the subscripts, here against a tap on
    // an entry the current tree no longer has.
    if (index >= entryCount()) return;
    const auto& entry = model_->categoryArray()[static_cast<std::size_t>(firstSelectedIndex_)]
                            ->categoryArray()[index];
    // A blank filler entry only completes the grid's lines.
    if (entry->tid().empty()) return;
    confirmWithItem(entry);
}
