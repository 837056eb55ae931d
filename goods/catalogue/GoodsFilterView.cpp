/*
 * Runs the goods filter panel: it shows the options the server offers, collects the user's choice
 * and keeps the number of matching goods current. A full load posts the choice to filter_lists and
 * installs the reply as a new model, while brand, price and attribute changes post to
 * filter_lists_num and renew just the count. Style taps and switch flips also do a full load, but
 * go through keepChoicesReload so that most of the choice survives. Two sequence numbers, one for
 * options and one for counts, let late replies be ignored. Confirming hands the delegate a deep
 * copy of the choice.
 */
#include "goods/catalogue/GoodsFilterView.h"

#include "account/ReplyScope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "account/UserCenter.h"
#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/GoodsFilterCell.h"
#include "goods/catalogue/GoodsFilterFootRangeSliderView.h"
#include "goods/catalogue/GoodsFilterListModel.h"
#include "goods/catalogue/GoodsStyleCell.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/Switch.h"
#include "shell/HttpRequestEngine.h"

namespace {

// Each identifier is used twice, once to register a class and once to dequeue it, and the casts
// after dequeuing rely on both uses naming the same class.
constexpr const char* kHeaderIdentifier = "headerView";
constexpr const char* kSliderFooterIdentifier = "footView_slider";
constexpr const char* kMoreFooterIdentifier = "footView_more";
constexpr const char* kSelectorCellIdentifier = "selectorfilterCell";
constexpr const char* kStyleCellIdentifier = "styleCell";
constexpr const char* kBrandCellIdentifier = "filterCell";
constexpr const char* kPlainCellIdentifier = "normalCell";

// The list gets what the two bars leave: a panel 568 high gives 568 - 64 - 44 = 460 points,
// starting at 64.
constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 44;
constexpr double kHeaderHeight = 35;
constexpr double kPriceFooterHeight = 63;
constexpr double kMoreFooterHeight = 35;
const sys::Color kFilterPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kFilterGrey = sys::Color::rgb255(197, 197, 197);

// Rounds to a whole number, so 199.6 becomes "200". The price label and the request parameters
// both go through here, so the user sees the same figures that are sent.
std::string wholeYuan(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string priceRangeText(double lower, double upper) {
    return "￥" + wholeYuan(lower) + " ~ ￥" + wholeYuan(upper);
}

// An unset count and an empty one both give empty text; "12" gives "有12件商品".
std::string resultText(const std::optional<std::string>& count) {
    return count && !count->empty() ? "有" + *count + "件商品" : std::string();
}

// The cast is unchecked, so the pointer must come from a panel's own weak_from_this. A panel that
// is gone gives null, which the callers test for.
std::shared_ptr<GoodsFilterView> panelOf(const std::weak_ptr<sys::View>& weak) {
    return std::static_pointer_cast<GoodsFilterView>(weak.lock());
}

}  // namespace

GoodsFilterView::GoodsFilterView(sys::Rect frame) : sys::View(frame) {}

// The views come first because initializeData already writes to the slider, the price label and
// the attribute view. This cannot move to the constructor, where shared_from_this and
// weak_from_this do not work yet.
void GoodsFilterView::afterInit() {
    sys::View::afterInit();
    initializeView();
    initializeData();
}

void GoodsFilterView::initializeView() {
    const double width = bounds().width();
    const double height = bounds().height();
    // The panel owns the buttons and the slider, and they own their actions; a strong pointer in
    // those closures would keep the panel alive for good.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    setBackgroundColor(sys::Color::whiteColor());

    auto top = std::make_shared<sys::View>(sys::Rect{0, 0, width, kTopBarHeight});
    top->setBackgroundColor(sys::Color::whiteColor());
    auto title = std::make_shared<sys::Label>();
    title->setFont(sys::Font::system(15));
    title->setText("筛选");
    title->sizeToFit();
    title->setCenter({width / 2, kTopBarHeight / 2 + 10});
    top->addSubview(title);
    auto rule = std::make_shared<sys::View>(sys::Rect{0, kTopBarHeight - 0.5, width, 0.5});
    rule->setBackgroundColor(sys::Color::black());
    top->addSubview(rule);
    addSubview(top);

    auto bottom = std::make_shared<sys::View>(
        sys::Rect{0, height - kBottomBarHeight, width, kBottomBarHeight});
    bottom->setBackgroundColor(sys::Color::rgb255(245, 245, 245));
    bottom->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
    // Laid out from the right edge: at width 320 the confirm button starts at 270 and the reset
    // button at 220. The y of 0 is provisional, since the loop below centres both in the bar.
    confirmButton_ = std::make_shared<sys::Button>(sys::Rect{width - 10 - 40, 0, 40, 25});
    resetButton_ = std::make_shared<sys::Button>(sys::Rect{width - 10 - 40 - 40 - 10, 0, 40, 25});
    for (const auto& [button, text] : {std::pair{confirmButton_, "确定"}, {resetButton_, "重置"}}) {
        button->setCenter({button->center().x, kBottomBarHeight / 2});
        for (const auto state : {sys::ControlState::Normal, sys::ControlState::Highlighted}) {
            button->setTitle(text, state);
            button->setTitleColor(sys::Color::whiteColor(), state);
        }
        button->titleLabel()->setFont(sys::Font::system(14));
        bottom->addSubview(button);
    }
    confirmButton_->setBackgroundColor(kFilterPink);
    resetButton_->setBackgroundColor(*sys::Color::named("gray"));
    confirmButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = panelOf(weakSelf)) self->onClickConfirm();
    });
    resetButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = panelOf(weakSelf)) self->onClickReset();
    });
    // Reads the reset button's frame, so that button must exist first. With the button at 220 the
    // label is 190 wide and ends at 210, 10 points short of it.
    resultLabel_ = std::make_shared<sys::Label>(
        sys::Rect{20, 0, resetButton_->frame().x() - 30, kBottomBarHeight});
    resultLabel_->setTextColor(kFilterPink);
    resultLabel_->setFont(sys::Font::system(12));
    bottom->addSubview(resultLabel_);
    addSubview(bottom);

    // The price label and the slider are created once and get no parent here;
    // viewForSupplementaryElementOfKind puts them into the price footer. Being members, they keep
    // the chosen range when that footer is reused. The label ends at 30 and the slider at 60,
    // inside the footer's 63.
    priceLabel_ = std::make_shared<sys::Label>(sys::Rect{45, 10, 150, 20});
    priceLabel_->setFont(sys::Font::boldSystem(12));
    priceLabel_->setText(priceRangeText(kMinPrice, kMaxPrice));
    slider_ = std::make_shared<sys::RangeSlider>(
        sys::Rect{10, priceLabel_->frame().maxY(), width - 20, 30});
    slider_->setMinimumValue(kMinPrice);
    slider_->setMaximumValue(kMaxPrice);
    slider_->setLowerValue(kMinPrice);
    slider_->setUpperValue(kMaxPrice);
    // The outer 5 points at the left and right keep their size, so the ends of the track are not
    // distorted when its middle stretches.
    const sys::EdgeInsets caps{0, 5, 0, 5};
    if (const auto track = sys::Image::named("slider_trackBackground")) {
        slider_->setTrackBackgroundImage(track->resizable(caps));
    }
    if (const auto track = sys::Image::named("slider_track")) {
        slider_->setTrackImage(track->resizable(caps));
    }
    const auto handle = sys::Image::named("slider_handle_h");
    for (const auto state : {sys::ControlState::Normal, sys::ControlState::Highlighted}) {
        slider_->setLowerHandleImage(handle, state);
        slider_->setUpperHandleImage(handle, state);
    }
    // Dragging only snaps the handles and updates the label. The count is requested on release, so
    // one drag costs one request rather than one for each step.
    slider_->addAction(sys::ControlEvent::ValueChanged, [weakSelf](sys::Control&) {
        if (const auto self = panelOf(weakSelf)) self->sliderValueChanged();
    });
    slider_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = panelOf(weakSelf)) self->sliderValueChangedDidEnd();
    });

    // Starts with no height; sizeForItemAtIndexPath later reads the height from this view's frame
    // to size the attribute cell.
    attributeView_ = sys::View::make<GoodsAttributeView>(sys::Rect{0, 0, width, 0});
    attributeView_->setSelected(0);
    const auto self = sys::sharedFrom(this);
    attributeView_->setDelegate(std::static_pointer_cast<GoodsAttributeViewDelegate>(self));

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    layout->setSectionInset({0, 0, 0, 0});
    collectionView_ = sys::View::make<sys::CollectionView>(
        sys::Rect{0, kTopBarHeight, width, height - kTopBarHeight - kBottomBarHeight}, layout);
    collectionView_->setBackgroundColor(sys::Color::whiteColor());
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                         sys::AutoresizingFlexibleHeight);
    // The class registered for an identifier must stay the one that cellForItemAtIndexPath and
    // viewForSupplementaryElementOfKind cast to, as those casts are not checked at run time.
    collectionView_->registerClassForSupplementaryViewOfKind<GoodsFilterHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<GoodsFilterFootRangeSliderView>(
        sys::CollectionElementKindSectionFooter, kSliderFooterIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<GoodsFilterFooterMoreView>(
        sys::CollectionElementKindSectionFooter, kMoreFooterIdentifier);
    collectionView_->registerClass<GoodsFilterSelectorCell>(kSelectorCellIdentifier);
    collectionView_->registerClass<GoodsStyleCell>(kStyleCellIdentifier);
    GoodsFilterCell::registerNib();
    collectionView_->registerNib(GoodsFilterCell::kNibName, kBrandCellIdentifier);
    collectionView_->registerClass<sys::CollectionViewCell>(kPlainCellIdentifier);
    collectionView_->setDataSource(std::static_pointer_cast<sys::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<sys::CollectionViewDelegate>(self));
    addSubview(collectionView_);
}

// ---- Options and counts.

void GoodsFilterView::setModel(std::shared_ptr<GoodsFilterListModel> model) {
    // The model is replaced before initializeData, which passes the new model's attributes to the
    // attribute view. Null is accepted and empties the option lists. The reload must follow,
    // because the item counts are read from the model.
    model_ = std::move(model);
    initializeData();
    collectionView_->reloadData();
}

// Brand choices are dropped and the brand list is folded on each call. Style, price and attributes
// are reset too, unless styleRefresh_ marks a load that a style tap or a switch flip started.
void GoodsFilterView::initializeData() {
    selBrandArray_.clear();
    brandsShown_ = kBrandsFolded;
    if (!styleRefresh_) {
        styleItem_ = nullptr;
        resetPriceRange();
        attributeView_->resetView();
        attributeView_->setupViewWithDataArray(model_ ? model_->AttributeList()
                                                      : std::vector<sys::Value>{});
    }
    // The mark serves one installation: left set, it would make the next ordinary load keep the
    // old style, price and attributes.
    styleRefresh_ = false;
}

// Sets the label along with the handles, so the text is right without relying on a ValueChanged
// event.
void GoodsFilterView::resetPriceRange() {
    slider_->setLowerValue(kMinPrice);
    slider_->setUpperValue(kMaxPrice);
    priceLabel_->setText(priceRangeText(kMinPrice, kMaxPrice));
}

void GoodsFilterView::requestData() {
    requestDataWithSuccessBlock({});
}

// Loads the options for the current choice. Despite the parameter's role in the name, completion
// runs after a failure as well as after a success; it does not run when the panel is gone or a
// later load has started.
void GoodsFilterView::requestDataWithSuccessBlock(std::function<void()> completion) {
    const auto choice = getSelectedResult();
    sys::Dictionary params = choice->filterForm();
    // Brands are left out because installing the reply clears the chosen brands. The count that
    // comes back thus belongs to the choice as it stands afterwards.
    params.remove("bid");
    params.set("token", UserCenter::currentUserAccessToken());
    params.set("tid", tid_);
    // An ordinary load sends the customer's id. A load that keeps the choices starts from an empty
    // one and sends the id only if the customer row is on, so switching that row off really
    // removes the customer from the request. styleRefresh_ therefore has to be set before this
    // call.
    std::string uuid = styleRefresh_ ? std::string() : customerID_;
    for (const auto& row : choice->selectorsArray()) {
        if (row->key() == GoodsFilterListModel::kCustomerInfoKey && row->isON()) uuid = customerID_;
    }
    params.set("uuid", uuid);

    // The reply carries both options and a count, so both numbers advance. Raising the count
    // number also makes any count request still under way outdated.
    const std::uint64_t options = ++optionsSequence_;
    const std::uint64_t count = ++countSequence_;
    sys::ProgressHUD::showHUDAddedTo(shared_from_this(), true);
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/search/filter_lists", HttpRequestEngine::kPost, 0,
        std::make_shared<sys::Dictionary>(std::move(params)), shared_from_this(),
        [scope, options, count, completion](const std::shared_ptr<RequestOperation>&,
                                            const sys::Value& reply) {
            const auto self = scope.owner();
            // A later load replaces this one: its reply installs nothing.
            if (!self || options != self->optionsSequence_) return;
            // The options and goods_num both sit under "data" in the reply, so the wrapper is kept
            // for the count taken further down.
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const auto dictionary = GlobalConfig::convertToDictionary(data.data());
            auto installed = GoodsFilterListModel::options(*dictionary);
            // Cleared before the count is taken, because takeCount refreshes the confirm button,
            // which stays disabled while this flag is set.
            self->optionsFailed_ = false;
            self->setModel(installed);
            // The flag has to be set before setupSelectorData, which builds no row without it. A
            // panel with no customer therefore shows no switch row.
            if (!self->customerID_.empty()) installed->setShowHeightSelector(true);
            installed->setupSelectorData();
            // The reload inside setModel came before the switch row existed, so the list has to be
            // read again.
            self->collectionView_->reloadData();
            // If the user changed the choice while the options were loading, a newer count request
            // has been made and this older number is skipped, though the options are still
            // installed.
            if (count == self->countSequence_) self->takeCount(data.getStringForKey("goods_num"));
            sys::ProgressHUD::hideAllHUDsForView(self, true);
            // Runs last, since keepChoicesReload uses it to put earlier lists into the model
            // installed above.
            if (completion) completion();
        },
        [scope, options, count, completion](const std::shared_ptr<RequestOperation>&,
                                            const sys::Error&) {
            const auto self = scope.owner();
            if (!self || options != self->optionsSequence_) return;
            sys::ProgressHUD::hideAllHUDsForView(self, true);
            // Empties the lists and, through initializeData, also uses up styleRefresh_, so a
            // failed load does not affect the next one.
            self->setModel(nullptr);
            // Without options no count can be trusted.
            self->optionsFailed_ = true;
            // Dropped only when no newer count request is under way. An unset count clears the
            // result text and makes onClickConfirm show the message instead of confirming.
            if (count == self->countSequence_) self->count_.reset();
            self->resultLabel_->setText(resultText(self->count_));
            self->refreshConfirmButton();
            if (completion) completion();
        });
}

// Asks for the number of goods alone and leaves the options as they are. The form goes out whole,
// with the brands that a full load leaves out. Only the count number advances, so an options load
// under way can still install its lists.
void GoodsFilterView::refreshResultCount() {
    sys::Dictionary params = getSelectedResult()->filterForm();
    params.set("token", UserCenter::currentUserAccessToken());
    params.set("tid", tid_);
    const std::uint64_t count = ++countSequence_;
    sys::ProgressHUD::showHUDAddedTo(shared_from_this(), true);
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/search/filter_lists_num", HttpRequestEngine::kPost, 0,
        std::make_shared<sys::Dictionary>(std::move(params)), shared_from_this(),
        [scope, count](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            // The count of an earlier choice never overwrites that of a later one.
            if (!self || count != self->countSequence_) return;
            self->takeCount(TNDataWrapper::dataWrapperWithObject(reply)
                                .getDataWrapperForKey("data")
                                .getStringForKey("goods_num"));
            sys::ProgressHUD::hideAllHUDsForView(self, true);
        },
        [scope, count](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto self = scope.owner();
            // A failed count request leaves the previous count and its text in place and just
            // removes the progress display.
            if (self && count == self->countSequence_) {
                sys::ProgressHUD::hideAllHUDsForView(self, true);
            }
        });
}

void GoodsFilterView::takeCount(const std::string& count) {
    count_ = count;
    refreshConfirmButton();
    resultLabel_->setText(resultText(count_));
}

// Colour and enabled state are set separately. A count of "0" turns the button grey but leaves it
// tappable, so that a tap can show the no-goods message; failed options make it grey and disabled.
// An unset or empty count does not grey it.
void GoodsFilterView::refreshConfirmButton() {
    const bool nothing = count_ && !count_->empty() && sys::TextNumbers::integerValue(*count_) < 1;
    const bool disabled = nothing || optionsFailed_;
    confirmButton_->setBackgroundColor(disabled ? kFilterGrey : kFilterPink);
    confirmButton_->setEnabled(!optionsFailed_);
}

// Gathers the choice from where it lives: brands and style from the members, prices from the
// slider, attributes from their view, size and rows from the model. The switch rows are still
// shared with the model, so whoever keeps the result needs a deep copy. Without a model the size
// stays unset and there are no rows.
std::shared_ptr<GoodsFilterListModel> GoodsFilterView::getSelectedResult() const {
    auto choice = std::make_shared<GoodsFilterListModel>();
    choice->setBrandList(selBrandArray_);
    // At most one style is chosen; with none the list stays empty and the form sends an empty kid.
    if (styleItem_) choice->setStyleList({styleItem_});
    choice->setLowerPrice(wholeYuan(slider_->lowerValue()));
    choice->setUpperPrice(wholeYuan(slider_->upperValue()));
    if (model_) {
        choice->setCustomerWeight(model_->customerWeight());
        choice->setCustomerHeight(model_->customerHeight());
        choice->setSelectorsArray(model_->selectorsArray());
    }
    choice->setAttributeList(attributeView_->getAttributes());
    return choice;
}

// ---- The user's actions.

void GoodsFilterView::onClickConfirm() {
    // An unset count takes the message branch too, so nothing can be confirmed before a first
    // count has arrived.
    if (count_ && sys::TextNumbers::integerValue(*count_) > 0) {
        // The owner keeps this filter: later changes in the panel must not reach it.
        if (const auto delegate = delegate_.lock()) {
            delegate->GoodsFilterSelected(getSelectedResult()->deepCopy());
        }
    } else {
        GlobalConfig::showAlertViewWithMessage(kNoGoodsMessage, 0);
    }
}

// Puts the choice back to its start by hand and then reloads. Waiting for initializeData would be
// too late, because it runs when the reply arrives, after the form has been built from the
// members.
void GoodsFilterView::onClickReset() {
    // The reload asks for the count of the reset choice, not of the one before it.
    if (styleItem_) styleItem_->setIsSel(false);
    styleItem_ = nullptr;
    resetPriceRange();
    // Each brand carries its own selected flag besides its place in the array, so the flags are
    // cleared while the array still lists them.
    for (const auto& brand : selBrandArray_) brand->setIsSel(false);
    selBrandArray_.clear();
    attributeView_->resetView();
    attributeView_->setupViewWithDataArray(model_ ? model_->AttributeList()
                                                  : std::vector<sys::Value>{});
    if (model_) {
        for (const auto& row : model_->selectorsArray()) {
            // Reset means on for a row that can be used. A disabled row, such as one without a
            // height, keeps its state.
            if (row->isEnable()) row->setIsON(true);
        }
    }
    requestData();
}

void GoodsFilterView::sliderValueChanged() {
    const auto stepped = [](double value) { return std::round(value / kPriceStep) * kPriceStep; };
    slider_->setLowerValue(stepped(slider_->lowerValue()));
    slider_->setUpperValue(stepped(slider_->upperValue()));
    priceLabel_->setText(priceRangeText(slider_->lowerValue(), slider_->upperValue()));
}

void GoodsFilterView::sliderValueChangedDidEnd() {
    refreshResultCount();
}

// Each tap toggles. Several brands can be chosen and a tap on one changes just the count, whereas
// a single style can be chosen and a tap on it reloads the options.
void GoodsFilterView::GoodesFilterCellSelected(const std::shared_ptr<SelModelItem>& item) {
    if (const auto brand = std::dynamic_pointer_cast<BrandModelItem>(item)) {
        // Compared by id rather than by pointer, so a different object for the same brand still
        // counts as the same choice.
        const auto same =
            std::find_if(selBrandArray_.begin(), selBrandArray_.end(),
                         [&](const auto& chosen) { return chosen->id() == brand->id(); });
        if (same != selBrandArray_.end()) {
            selBrandArray_.erase(same);
        } else {
            // Appending keeps the order of the taps, which is the order of the ids in bid.
            selBrandArray_.push_back(brand);
        }
        refreshResultCount();
    } else if (const auto style = std::dynamic_pointer_cast<StyleModelItem>(item)) {
        if (styleItem_ && styleItem_->id() == style->id()) {
            styleItem_ = nullptr;
        } else {
            if (styleItem_) {
                // The style chosen before has to lose its mark, as only one can hold; the reload
                // redraws its cell. It must happen before styleItem_ is overwritten below.
                styleItem_->setIsSel(!styleItem_->isSel());
                collectionView_->reloadData();
            }
            styleItem_ = style;
        }
        // Called once styleItem_ is final, because the request form is built from it at once.
        keepChoicesReload();
    }
}

// The cell does not know its row, so the row is looked up from the cell's present position. The
// new state must be in the model before the reload, which reads it for the size and the customer's
// id.
void GoodsFilterView::GoodsFilterSelectorCellSwitchValueChanged(GoodsFilterSelectorCell& cell) {
    const auto indexPath = collectionView_->indexPathForCell(cell);
    if (model_ && indexPath && indexPath->section == kSelectorSection) {
        const auto row = static_cast<std::size_t>(indexPath->item());
        if (row < model_->selectorsArray().size()) {
            model_->selectorsArray()[row]->setIsON(cell.switchButton()->isOn());
        }
    }
    keepChoicesReload();
}

// Reloads without losing the style, price range, attributes or switch states; chosen brands are
// still dropped. The current styles and rows are copied first and put back once the reply has
// installed its own. That keeps styleItem_ one of the listed objects and preserves a flip the user
// just made.
void GoodsFilterView::keepChoicesReload() {
    // decltype only names the list's type here and evaluates nothing, so a null model_ is not
    // touched and gives an empty list.
    const auto styles = model_ ? model_->styleList() : decltype(model_->styleList()){};
    const auto rows = model_ ? model_->selectorsArray() : decltype(model_->selectorsArray()){};
    // Set before the request, which reads it to choose the uuid; initializeData reads it again
    // when the reply arrives.
    styleRefresh_ = true;
    const ReplyScope scope(this);
    requestDataWithSuccessBlock([scope, styles, rows] {
        const auto self = scope.owner();
        // After a failed load the model is null, so there is nothing to put the lists into.
        if (!self || !self->model_) return;
        self->model_->setStyleList(styles);
        self->model_->setSelectorsArray(rows);
        self->collectionView_->reloadData();
    });
}

void GoodsFilterView::goodesFilterFoldClickOfSection(std::int64_t section) {
    (void)section;
    brandsShown_ = kBrandsFolded;
    collectionView_->reloadData();
}

void GoodsFilterView::goodsFilterFooterMoreViewClick(GoodsFilterFooterMoreView& footer) {
    (void)footer;
    // May run past the number of brands; shownBrandCount cuts it back.
    brandsShown_ += kMoreBrands;
    collectionView_->reloadData();
}

void GoodsFilterView::GoodsAttributeViewSelected(GoodsAttributeView& view) {
    (void)view;
    refreshResultCount();
}

// ---- The four sections.

std::int64_t GoodsFilterView::brandCount() const {
    return model_ ? static_cast<std::int64_t>(model_->brandList().size()) : 0;
}

// With 20 brands and brandsShown_ at 24 this gives 20. Both the item count and the decision to
// show the "more" footer use it, so they agree.
std::int64_t GoodsFilterView::shownBrandCount() const {
    return std::min(brandsShown_, brandCount());
}

std::int64_t GoodsFilterView::numberOfSectionsInCollectionView(sys::CollectionView&) {
    return 4;
}

// Without a model the first three sections are empty, which is why cellForItemAtIndexPath can use
// the style and brand lists directly. Any change to a list must be followed by reloadData, or
// these counts no longer fit it.
std::int64_t GoodsFilterView::numberOfItemsInSection(sys::CollectionView&, std::int64_t section) {
    switch (section) {
        case kSelectorSection:
            return model_ ? static_cast<std::int64_t>(model_->selectorsArray().size()) : 0;
        case kStyleSection:
            return model_ ? static_cast<std::int64_t>(model_->styleList().size()) : 0;
        case kBrandSection:
            return shownBrandCount();
        default:
            // The attribute section has a single cell, which holds the whole attribute view, even
            // when there are no attributes.
            return 1;
    }
}

std::shared_ptr<sys::CollectionViewCell> GoodsFilterView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const auto self = sys::sharedFrom(this);
    const auto index = static_cast<std::size_t>(indexPath.item());
    switch (indexPath.section) {
        case kSelectorSection: {
            auto cell = std::static_pointer_cast<GoodsFilterSelectorCell>(
                collectionView.dequeueReusableCellWithReuseIdentifier(kSelectorCellIdentifier,
                                                                      indexPath));
            if (model_ && index < model_->selectorsArray().size()) {
                const auto& row = model_->selectorsArray()[index];
                cell->setDelegate(std::static_pointer_cast<GoodsFilterSelectorCellDelegate>(self));
                cell->setTitle(row->title());
                cell->setDetailContent(row->detailContent());
                // Cells are reused, so the switch is set from the row each time; otherwise it
                // could show the state of the row it served before.
                cell->switchButton()->setOn(row->isON());
                cell->switchButton()->setEnabled(row->isEnable());
            }
            return cell;
        }
        case kStyleSection: {
            auto cell = std::static_pointer_cast<GoodsStyleCell>(
                collectionView.dequeueReusableCellWithReuseIdentifier(kStyleCellIdentifier,
                                                                      indexPath));
            cell->setDelegate(std::static_pointer_cast<GoodsFilterCellDelegate>(self));
            // at() throws on an index past the end instead of reading outside the list.
            cell->setModelItem(model_->styleList().at(index));
            return cell;
        }
        case kBrandSection: {
            auto cell = std::static_pointer_cast<GoodsFilterCell>(
                collectionView.dequeueReusableCellWithReuseIdentifier(kBrandCellIdentifier,
                                                                      indexPath));
            cell->setDelegate(std::static_pointer_cast<GoodsFilterCellDelegate>(self));
            cell->setModelItem(model_->brandList().at(index));
            return cell;
        }
        default: {
            auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kPlainCellIdentifier,
                                                                              indexPath);
            // The one attribute view is placed into whichever cell is handed out, so the selected
            // attributes do not depend on a cell's lifetime.
            cell->contentView()->addSubview(attributeView_);
            return cell;
        }
    }
}

std::shared_ptr<sys::CollectionReusableView> GoodsFilterView::viewForSupplementaryElementOfKind(
    sys::CollectionView& collectionView, const std::string& kind, const sys::IndexPath& indexPath) {
    const auto self = sys::sharedFrom(this);
    if (kind == sys::CollectionElementKindSectionHeader) {
        auto header = std::static_pointer_cast<GoodsFilterHeaderView>(
            collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier,
                                                                  indexPath));
        header->setDelegate(std::static_pointer_cast<GoodsFilterHeaderViewDelegate>(self));
        header->setSection(indexPath.section);
        const bool brands = indexPath.section == kBrandSection;
        // Sections other than style and brand fall through to the attribute caption. The selector
        // section never shows it, as its header has no size.
        header->titleLabel()->setText(indexPath.section == kStyleSection ? "风格："
                                      : brands                           ? "品牌："
                                                                         : "属性：");
        header->foldButton()->setHidden(!brands);
        header->lineIV()->setHidden(indexPath.section == kStyleSection);
        // The arrow points up while more brands than the folded few are listed.
        header->foldButton()->setTransform(brandsShown_ > kBrandsFolded
                                               ? sys::AffineTransform::rotation(M_PI)
                                               : sys::AffineTransform());
        return header;
    }
    if (indexPath.section == kSelectorSection) {
        auto footer = std::static_pointer_cast<GoodsFilterFootRangeSliderView>(
            collectionView.dequeueReusableSupplementaryViewOfKind(kind, kSliderFooterIdentifier,
                                                                  indexPath));
        // The same label and slider go into the footer on each request, rather than new ones that
        // would start again at the full range.
        footer->footView()->addSubview(priceLabel_);
        footer->footView()->addSubview(slider_);
        return footer;
    }
    // Reached for every footer outside the selector section, though
    // referenceSizeForFooterInSection gives a size just to the one for brands.
    auto footer = std::static_pointer_cast<GoodsFilterFooterMoreView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kMoreFooterIdentifier,
                                                              indexPath));
    footer->setDelegate(std::static_pointer_cast<GoodsFilterFooterMoreViewDelegate>(self));
    return footer;
}

sys::Size GoodsFilterView::sizeForItemAtIndexPath(sys::CollectionView&,
                                                  sys::CollectionViewFlowLayout&,
                                                  const sys::IndexPath& indexPath) {
    const double width = bounds().width();
    switch (indexPath.section) {
        case kSelectorSection:
            return {width, 44};
        case kStyleSection:
            return {70, 25};
        case kBrandSection:
            // Three brands to a line: at width 320 each cell is about 106.17 wide, and three cells
            // with two gaps of 0.5 take 319.5.
            return {width / 3 - 0.5, 40};
        default:
            return {width, attributeView_->frame().height()};
    }
}

sys::EdgeInsets GoodsFilterView::insetForSectionAtIndex(sys::CollectionView&,
                                                        sys::CollectionViewFlowLayout&,
                                                        std::int64_t section) {
    return section == kStyleSection ? sys::EdgeInsets{5, 10, 10, 10} : sys::EdgeInsets{};
}

double GoodsFilterView::minimumLineSpacingForSectionAtIndex(sys::CollectionView&,
                                                            sys::CollectionViewFlowLayout&,
                                                            std::int64_t section) {
    return section == kStyleSection ? 10 : 0.5;
}

double GoodsFilterView::minimumInteritemSpacingForSectionAtIndex(sys::CollectionView&,
                                                                 sys::CollectionViewFlowLayout&,
                                                                 std::int64_t section) {
    // Tied to the brand cell width. At width 320 a gap of 1 would need 318.5 + 2 = 320.5 points,
    // and the third brand would move to the next line.
    return section == kStyleSection ? 10 : 0.5;
}

// A zero size hides a header. Brands and attributes lose theirs when there is nothing to list,
// while the style header keeps its height even with no styles.
sys::Size GoodsFilterView::referenceSizeForHeaderInSection(sys::CollectionView&,
                                                           sys::CollectionViewFlowLayout&,
                                                           std::int64_t section) {
    const double width = bounds().width();
    switch (section) {
        case kStyleSection:
            return {width, kHeaderHeight};
        case kBrandSection:
            return brandCount() > 0 ? sys::Size{width, kHeaderHeight} : sys::Size{0, 0};
        case kAttributeSection:
            return model_ && !model_->AttributeList().empty() ? sys::Size{width, kHeaderHeight}
                                                              : sys::Size{0, 0};
        default:
            return {0, 0};
    }
}

sys::Size GoodsFilterView::referenceSizeForFooterInSection(sys::CollectionView&,
                                                           sys::CollectionViewFlowLayout&,
                                                           std::int64_t section) {
    const double width = bounds().width();
    if (section == kSelectorSection) return {width, kPriceFooterHeight};
    // The "more" footer stays while some brands are still held back and goes once all are listed.
    if (section == kBrandSection && shownBrandCount() < brandCount()) {
        return {width, kMoreFooterHeight};
    }
    return {0, 0};
}
