/*
 * Shows liked goods in a sheet over a dimmed background, lets the user tick them on and off, and
 * passes on requests for advice. The ticks live as isSel on the objects in dataArray_, which are
 * shared with whoever supplied them. A cell's tap arrives in goodsCellSelectedItem, which flips
 * the flag, reloads the grid and tells the owner. The friends button fetches share content and
 * opens a share panel, while the goddess button goes straight to the owner. afterInit has to run
 * first, as it creates the grid and buttons that the other methods use.
 */
#include "goods/detail/GoodsSelectView.h"

#include "account/ReplyScope.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsShare.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "rewards/ShareModel.h"
#include "rewards/ShareView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"

namespace {

constexpr const char* kLikedCellIdentifier = "GoodsSelectCell";

}  // namespace

GoodsSelectView::GoodsSelectView(sys::Rect frame, std::vector<std::shared_ptr<GoodsItem>> dataArray)
    : QYAnimationView(frame), dataArray_(std::move(dataArray)) {}

// The views are built here and not in the constructor because createView takes shared pointers to
// this object, which do not exist until a shared_ptr owns it.
void GoodsSelectView::afterInit() {
    QYAnimationView::afterInit();
    createView();
}

// One slot for the whole program, returned by reference so that it can be filled as well as read.
std::shared_ptr<ShareView>& GoodsSelectView::sharePanel() {
    static std::shared_ptr<ShareView> panel;
    return panel;
}

void GoodsSelectView::createView() {
    const double width = bounds().width();
    const double height = bounds().height();
    alphaView_ = std::make_shared<sys::View>(bounds());
    alphaView_->setBackgroundColor(sys::Color::black());
    // Starts out invisible; viewDidApper raises it to 0.5 and viewWillDisapper puts it back to 0.
    alphaView_->setAlpha(0);
    alphaView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    addSubview(alphaView_);

    auto sheet =
        std::make_shared<sys::View>(sys::Rect{0, height - kSheetHeight, width, kSheetHeight});
    sheet->setBackgroundColor(sys::Color::whiteColor());
    sheet->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleTopMargin);
    addSubview(sheet);

    auto title = std::make_shared<sys::Label>();
    title->setText("我喜欢的");
    title->setFont(sys::Font::system(14));
    title->setTextColor(sys::Color::black());
    title->sizeToFit();
    title->setCenter({width / 2, 10 + title->frame().height() / 2});
    sheet->addSubview(title);

    // The buttons belong to this view, so their handlers hold it weakly; a strong pointer would
    // keep the panel alive through its own buttons.
    const std::weak_ptr<GoodsSelectView> weakSelf = sys::sharedFrom(this);
    // Two equal buttons with gaps of 10 at both sides and between them: at width 320 each is 145
    // wide, from 10 to 155 and from 165 to 310. Their top is at 400 - 10 - 35 = 355.
    const double buttonWidth = (width - 30) / 2;
    const double buttonY = kSheetHeight - 10 - kButtonHeight;
    const auto button = [&](sys::Rect frame, const char* caption, sys::Color colour) {
        auto made = sys::Button::withType(sys::ButtonType::Custom);
        made->setFrame(frame);
        made->setTitle(caption);
        made->titleLabel()->setFont(sys::Font::system(14));
        made->setBackgroundColor(colour);
        sheet->addSubview(made);
        return made;
    };
    friendAdvice_ =
        button({10, buttonY, buttonWidth, kButtonHeight}, "求朋友建议", goods_palette::kDetailBlue);
    friendAdvice_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFriendAdvice();
    });
    goddessAdvice_ =
        button({friendAdvice_->frame().maxX() + 10, buttonY, buttonWidth, kButtonHeight},
               "求女神建议", goods_palette::kPink);
    goddessAdvice_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                              [weakSelf](sys::Control&) {
                                  if (const auto self = weakSelf.lock())
                                      self->onClickGoddessAdvice();
                              });

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    layout->setSectionInset({0, 10, 10, 10});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setItemSize(GoodsSelectCell::cellSize());
    // The grid keeps 10 points clear of the title and of the buttons, hence the 20 taken off its
    // height. With a title ending at 27 it runs from 37 to 345. At width 320 two cells of 145 fit
    // in a row with the insets and spacing: 10 + 145 + 10 + 145 + 10.
    const double gridTop = title->frame().maxY() + 10;
    collectionView_ = std::make_shared<sys::CollectionView>(
        sys::Rect{0, gridTop, width, buttonY - title->frame().maxY() - 20}, layout);
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                         sys::AutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(sys::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    // Registering by name makes the grid ask the class registry, which returns the cell with its
    // subviews; a cell made by the default constructor would have none.
    collectionView_->registerClassNamed("GoodsSelectCell", kLikedCellIdentifier);
    collectionView_->setDataSource(
        std::static_pointer_cast<sys::CollectionViewDataSource>(sys::sharedFrom(this)));
    collectionView_->setDelegate(
        std::static_pointer_cast<sys::CollectionViewDelegate>(sys::sharedFrom(this)));
    sheet->addSubview(collectionView_);
    // The spinner of the share request lies over everything.
    if (refreshIndicator()) bringSubviewToFront(refreshIndicator().get());
}

void GoodsSelectView::setDelegate(std::weak_ptr<GoodsSelectViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    refreshBottonView();
}

// Changes nothing when there is no owner, when the owner does not answer the question, or when it
// answers yes. After a no, the friends button shrinks to an empty frame and the goddess button
// takes the full row: at width 320 it goes from x 165, width 145, to x 10, width 300.
void GoodsSelectView::refreshBottonView() {
    const auto owner = delegate();
    if (!owner || !owner->implementsIsShowFriendAdvice() ||
        owner->GoodsSelectViewIsShowFriendAdvice()) {
        return;
    }
    friendAdvice_->setFrame({});
    sys::Rect goddess = goddessAdvice_->frame();
    goddess.origin.x = 10;
    goddess.size.width = bounds().width() - 20;
    goddessAdvice_->setFrame(goddess);
}

// The reload must follow the swap at once, because the grid's item count and cells are both read
// from dataArray_.
void GoodsSelectView::setDataArray(std::vector<std::shared_ptr<GoodsItem>> goods) {
    dataArray_ = std::move(goods);
    collectionView_->reloadData();
}

// Despite its name this returns the goods themselves, not their gids; GoodsItem's function of the
// same name is what supplies the gids of the request. Null entries are skipped.
std::vector<std::shared_ptr<GoodsItem>> GoodsSelectView::gidListOfGoodsArray(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    std::vector<std::shared_ptr<GoodsItem>> ticked;
    for (const auto& item : goods) {
        if (item && item->isSel()) ticked.push_back(item);
    }
    return ticked;
}

// The flag is flipped before the reload, since the cells paint from it, and the owner is told last
// so that it sees the new state.
void GoodsSelectView::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods) return;
    goods->setIsSel(!goods->isSel());
    collectionView_->reloadData();
    if (const auto owner = delegate()) owner->goodsSelected(goods);
}

void GoodsSelectView::onClickGoddessAdvice() {
    if (const auto owner = delegate()) owner->goddessAdviceSelected();
}

void GoodsSelectView::onClickFriendAdvice() {
    // The slot is common to all instances, so a share panel still on screen, whichever view opened
    // it, stops a second one from opening.
    if (sharePanel() && sharePanel()->superview()) return;
    const ReplyScope scope(this);
    requestShareModel([scope](std::shared_ptr<ShareModel> model) {
        // The reply may arrive after this view is gone, so the owner is looked up again here. A
        // null model means nothing was ticked or the request failed, and requestShareModel has
        // already shown the message.
        const auto self = scope.owner();
        if (!self || !model) return;
        // The inner handler captures the model by value, which keeps it alive until a share target
        // is chosen.
        const bool opened = GoodsShare::openPanel(sharePanel(), self, [model](std::int64_t tag) {
            GoodsShare::share(ShareView::shareTypeOfTag(tag), model->content(), model->imageUrl(),
                              model->linkUrl(), model->title(), nullptr);
        });
        // The panel is touched only after a successful opening, as the slot may still be empty
        // otherwise.
        if (opened) sharePanel()->downloadView()->setHidden(true);
    });
}

// Calls completion once on each path, with null when nothing is ticked or the request fails. With
// nothing ticked it does so before returning, with no request sent and no spinner started.
void GoodsSelectView::requestShareModel(
    std::function<void(std::shared_ptr<ShareModel>)> completion) {
    const auto ticked = gidListOfGoodsArray(dataArray_);
    if (ticked.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNothingTicked, 0);
        if (completion) completion(nullptr);
        return;
    }
    refreshIndicator()->startAnimating();
    // The success and failure handlers both need the completion, so they share one copy of it. The
    // parameter is moved from here and must not be used below.
    auto shared =
        std::make_shared<std::function<void(std::shared_ptr<ShareModel>)>>(std::move(completion));
    const ReplyScope scope(this);
    // Looks the view up again because the reply can outlive it. The completion still runs in that
    // case, so callers have to check their own owner.
    const auto stopSpinner = [scope] {
        if (const auto self = scope.owner()) self->refreshIndicator()->stopAnimating();
    };
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kSharePath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"gids", GoodsItem::gidListOfGoodsArray(ticked)},
                                {"type", "1"},
                                {"goddess_uid", goddessUid_}}),
        nullptr,
        [stopSpinner, shared](const auto&, const sys::Value& reply) {
            stopSpinner();
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            auto model = std::make_shared<ShareModel>();
            model->setTitle(data.getStringForKey("share_title"));
            model->setContent(data.getStringForKey("share_msg"));
            model->setImageUrl(data.getStringForKey("share_img"));
            model->setLinkUrl(data.getStringForKey("share_url"));
            if (*shared) (*shared)(model);
        },
        [stopSpinner, shared](const auto&, const sys::Error& error) {
            stopSpinner();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
            if (*shared) (*shared)(nullptr);
        });
}

// The dimming is tied to the panel's appearing and disappearing, not to createView, so a panel
// that is built but not yet shown darkens nothing.
void GoodsSelectView::viewDidApper(bool) {
    alphaView_->setAlpha(0.5);
}

void GoodsSelectView::viewWillDisapper(bool) {
    alphaView_->setAlpha(0);
}

// The section is ignored: the goods form a single list.
std::int64_t GoodsSelectView::numberOfItemsInSection(sys::CollectionView&, std::int64_t) {
    return static_cast<std::int64_t>(dataArray_.size());
}

std::shared_ptr<sys::CollectionViewCell> GoodsSelectView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell =
        collectionView.dequeueReusableCellWithReuseIdentifier(kLikedCellIdentifier, indexPath);
    if (auto goodsCell = std::dynamic_pointer_cast<GoodsSelectCell>(cell)) {
        // at() throws when the index is past the end, so the grid must not ask with a count older
        // than dataArray_. Setting the item also repaints the reused cell.
        goodsCell->setModelItem(dataArray_.at(static_cast<std::size_t>(indexPath.item())));
        // Set on every dequeue, since a fresh cell has no delegate and would drop its taps.
        goodsCell->setDelegate(
            std::static_pointer_cast<GoodsSelectCellDelegate>(sys::sharedFrom(this)));
    }
    return cell;
}
