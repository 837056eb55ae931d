/*
 * Fetches the clothing categories with his current choice, shows them in a picker and saves a new
 * one. The reply fills hotArray_, clothingArray_ and selTid_ together, then refreshView() pushes
 * all three to the picker; later picks change selTid_ through the delegate call, and confirm()
 * reads it. setupView() creates categoryView_, so a refresh before it shows nothing. Requests hold
 * the panel weakly: an answer that comes after it is gone is dropped.
 */
#include "wardrobe/PrivateClothingView.h"

#include "account/UserCenter.h"
#include "goods/catalogue/GoodsCategoryCell.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"

// With cells 96 points high this gives 160 + 3 * 96 = 448.
double PrivateClothingView::animationViewHeight() {
    return 160 + 3 * GoodsCategoryCell::cellSize().height;
}

void PrivateClothingView::downloadData() {
    sys::Dictionary params;
    setText(params, "uid", uid());
    const auto self = weakPanel<PrivateClothingView>();
    request(
        kLoadPath, HttpRequestEngine::kGet, sys::Value(params),
        [self](const sys::Value& reply) {
            if (const auto panel = self()) panel->loaded(reply);
        },
        [self] {
            // A failed load still reaches the picker, with whatever lists and choice the panel
            // holds at that moment.
            if (const auto panel = self()) panel->refreshView();
        });
}

void PrivateClothingView::loaded(const sys::Value& reply) {
    const sys::Value& data = reply["data"];
    // The wrapper reads a numeric tid as text: 11 in the JSON becomes "11", comparable with the
    // ids of the categories.
    selTid_ = TNDataWrapper::dataWrapperWithObject(data).getStringForKey("tid");
    clothingArray_ = BaseModel::converToModelArray<GoodsCategory_first>(data["list"]);
    hotArray_ = BaseModel::converToModelArray<GoodsCategory_second>(data["hotlist"]);
    refreshView();
}

void PrivateClothingView::refreshView() {
    if (categoryView_) categoryView_->refreshViewWithHotArray(hotArray_, clothingArray_, selTid_);
}

void PrivateClothingView::setupView() {
    const Sheet parts = buildSheet(animationViewHeight(), kTitle, kConfirmTitle,
                                   [self = weakPanel<PrivateClothingView>()] {
                                       if (const auto panel = self()) panel->confirm();
                                   });
    titleLabel_ = parts.title;
    showReadOnlyTitles(titleLabel_, kReadOnlyTitle);
    const sys::Rect content = parts.content->bounds();
    // The picker starts 60 points down and stops 10 above the button: with the button's top at 380
    // it is 310 high and ends at 370.
    const double buttonTop = confirmButton()->frame().minY();
    categoryView_ = sys::View::make<GoodsAllCategoryView>(
        sys::Rect{0, 60, content.width(), buttonTop - 60 - 10});
    categoryView_->setDelegate(
        std::dynamic_pointer_cast<GoodsAllCategoryViewDelegate>(shared_from_this()));
    categoryView_->setIsShowSelStatus(true);
    parts.content->addSubview(categoryView_);
}

void PrivateClothingView::goodsAllCategoryViewSelectedItem(
    const std::shared_ptr<GoodsCategory_second>& item) {
    // An item without an id leaves the previous choice standing.
    if (item && !item->tid().empty()) selTid_ = item->tid();
}

sys::Value PrivateClothingView::postArgument() const {
    sys::Dictionary params;
    params.set("token", UserCenter::currentUserAccessToken());
    setText(params, "tid", selTid_);
    setText(params, "goddess_uid", goddessID());
    return sys::Value(params);
}

std::string PrivateClothingView::selectedName() const {
    std::string name;
    for (const auto& hot : hotArray_) {
        if (hot->tid() == selTid_) {
            name = hot->name();
            break;
        }
    }
    // A hot entry that matches but has no name falls through to the tree. The same holds between
    // first-level groups: a nameless match ends its own group's loop, and the search goes on in
    // the next.
    if (!name.empty()) return name;
    for (const auto& first : clothingArray_) {
        for (const auto& second : first->categoryArray()) {
            if (second->tid() == selTid_) {
                name = second->name();
                break;
            }
        }
        if (!name.empty()) break;
    }
    return name;
}

void PrivateClothingView::confirm() {
    if (!isMaleOfCurrentUser()) {
        cancle();
        return;
    }
    if (selTid_.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNoChoiceMessage, 0);
        return;
    }
    // The answer names what this save sent, whatever he picks while it is on its way.
    const sys::Value sent = sys::Value::dictionary({{"tid", selTid_}, {"name", selectedName()}});
    const auto self = weakPanel<PrivateClothingView>();
    // postArgument() reads selTid_ now, in the same call that built sent, so request and answer
    // agree.
    save(kSavePath, HttpRequestEngine::kPost, postArgument(), [self, sent](const sys::Value&) {
        if (const auto panel = self()) panel->finishSave(sent);
    });
}
