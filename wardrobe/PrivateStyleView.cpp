/*
 * Shows a grid of styles in a bottom sheet and lets the man save one of them. The load fills the
 * list and the chosen id, and refreshView then fits the sheet and reloads the grid. The choice
 * lives in that id alone: a tap changes it, and the marks are worked out anew whenever cells are
 * requested. Confirming looks the id up in the list, sends it, and hands the style's id and name
 * to the completion once the save succeeds.
 */
#include "wardrobe/PrivateStyleView.h"

#include "account/UserCenter.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/StyleSelectedCell.h"

// Four styles give 140 + 2 * 120 = 380 points and three give 260. An empty list counts as one row,
// and more than six styles still get two rows.
double PrivateStyleView::animaitonViewHeight() const {
    const double row = StyleSelectedCell::cellSize().height;
    return 140 + (styleArray_.size() > 3 ? 2 * row : row);
}

void PrivateStyleView::downloadData() {
    sys::Dictionary params;
    setText(params, "uid", uid());
    // The callbacks hold the panel weakly, so a reply that arrives after it is gone is dropped.
    const auto self = weakPanel<PrivateStyleView>();
    request(
        kLoadPath, HttpRequestEngine::kGet, sys::Value(params),
        [self](const sys::Value& reply) {
            if (const auto panel = self()) panel->loaded(reply);
        },
        [self] {
            // After a failed load the sheet is still fitted, to the styles at hand.
            if (const auto panel = self()) panel->refreshView();
        });
}

void PrivateStyleView::loaded(const sys::Value& reply) {
    const sys::Value& data = reply["data"];
    // The list and the chosen id must both be in place before the refresh, because the cells
    // compare the two.
    styleArray_ = BaseModel::converToModelArray<StyleModelItem>(data["list"]);
    selKid_ = TNDataWrapper::dataWrapperWithObject(data).getStringForKey("kid");
    refreshView();
}

void PrivateStyleView::setupView() {
    setBackgroundColor(sys::Color::clear());
    const Sheet parts = buildSheet(animaitonViewHeight(), kTitle, kConfirmTitle,
                                   [self = weakPanel<PrivateStyleView>()] {
                                       if (const auto panel = self()) panel->confirm();
                                   });
    titleLabel_ = parts.title;
    // The title and the content must be kept before the grid is made, since gridFrame reads both.
    content_ = parts.content;
    showReadOnlyTitles(titleLabel_, kReadOnlyTitle);

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    // Three cells share the width: 40 points go to the two side insets of 10 and to 20 points of
    // gaps. A content width of 320 gives cells of about 93.3.
    layout->setItemSize(
        {(content_->frame().width() - 40) / 3, StyleSelectedCell::cellSize().height});
    layout->setSectionInset({0, 10, 0, 10});
    collectionView_ = sys::View::make<sys::CollectionView>(gridFrame(), layout);
    collectionView_->setBackgroundColor(sys::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass<StyleSelectedCell>(kCellIdentifier);
    // shared_from_this needs a panel already owned by a shared_ptr, so this cannot run in the
    // constructor.
    const auto self = std::dynamic_pointer_cast<PrivateStyleView>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<sys::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<sys::CollectionViewDelegate>(self));
    content_->addSubview(collectionView_);
}

sys::Rect PrivateStyleView::gridFrame() const {
    const double top = titleLabel_->frame().maxY();
    return {0, top, content_->frame().width(), confirmButton()->frame().minY() - top};
}

void PrivateStyleView::refreshView() {
    const auto& sheet = animationView();
    if (!sheet) return;
    const double height = animaitonViewHeight();
    // Keeps the sheet's bottom on the panel's bottom while its height changes: in a panel 568
    // high, a 380-point sheet starts at 188. The grid is measured after this, between the title
    // and the button.
    sheet->setFrame(
        {sheet->frame().x(), bounds().height() - height, sheet->frame().width(), height});
    collectionView_->setFrame(gridFrame());
    collectionView_->reloadData();
}

std::int64_t PrivateStyleView::numberOfItemsInSection(sys::CollectionView&, std::int64_t) {
    return static_cast<std::int64_t>(styleArray_.size());
}

std::shared_ptr<sys::CollectionViewCell> PrivateStyleView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<StyleSelectedCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const auto& style = styleArray_.at(static_cast<std::size_t>(indexPath.row));
    // The flag is set before the cell gets the style, because the cell picks its check mark from
    // it.
    style->setIsSel(selKid_ == style->id());
    cell->setModelItem(style);
    return cell;
}

void PrivateStyleView::didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                                const sys::IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge unsigned index and is rejected here too.
    if (index >= styleArray_.size()) return;
    selKid_ = styleArray_[index]->id();
    collectionView.reloadData();
}

sys::Value PrivateStyleView::postArgument() const {
    sys::Dictionary params;
    params.set("token", UserCenter::currentUserAccessToken());
    setText(params, "kid", selKid_);
    setText(params, "goddess_uid", goddessID());
    return sys::Value(params);
}

std::shared_ptr<StyleModelItem> PrivateStyleView::selectedStyle() const {
    for (const auto& style : styleArray_) {
        // An empty chosen id matches nothing, even a style whose own id is empty.
        if (!selKid_.empty() && style->id() == selKid_) return style;
    }
    return nullptr;
}

void PrivateStyleView::confirm() {
    if (!isMaleOfCurrentUser()) {
        cancle();
        return;
    }
    // A saved style that is no longer offered cannot be answered: he chooses again.
    const auto style = selectedStyle();
    if (!style) {
        GlobalConfig::showAlertViewWithMessage(kNoChoiceMessage, 0);
        return;
    }
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // The callback holds the style that was sent, so a tap on another one during the save does not
    // change the answer. The panel itself is held weakly.
    save(kSavePath, HttpRequestEngine::kGet, postArgument(), [weakSelf, style](const sys::Value&) {
        const auto self = std::dynamic_pointer_cast<PrivateStyleView>(weakSelf.lock());
        if (!self) return;
        self->finishSave(sys::Value::dictionary({{"kid", style->id()}, {"name", style->name()}}));
    });
}
