/*
 * Builds a list row from a goods grid and an advice button, and fills the grid when a post
 * arrives. The constructor merely passes its arguments on; the views are built in afterInit,
 * because their delegate and handler need shared_from_this, which does not work during
 * construction. A tap on a goods opens its detail from here, while a tap on the button goes to the
 * row's delegate.
 */
#include "feeds/NineCell.h"

#include "feeds/NineCellLayoutModel.h"
#include "feeds/NineCellModel.h"
#include "feeds/NineCellView.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"

TN_REGISTER_TABLE_CELL(NineCell, TNTableViewCell);

NineCell::NineCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : TNTableViewCell(style, std::move(reuseIdentifier)) {}

void NineCell::afterInit() {
    TNTableViewCell::afterInit();
    setupView();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
}

void NineCell::setupView() {
    NineCellLayoutModel layout;
    layout.size = {105, 105};
    layout.edgeInset = {0, 0, 0, 0};
    const double width = frame().width();
    nineView_ = sys::View::make<NineCellView>(sys::Rect{0, 0, width, width}, layout);
    nineView_->setDelegate(std::dynamic_pointer_cast<GoodsViewDelegate>(shared_from_this()));
    addSubview(nineView_);

    adviceButton_ =
        std::make_shared<sys::Button>(sys::Rect{10, frame().height() - 35 - 10, width - 20, 35});
    // In a row 375 high the button starts at 330 and ends at 365; the flexible top margin keeps
    // the 10 points below it when the height changes.
    adviceButton_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
    adviceButton_->setTitle(std::string(kAdviceTitle));
    adviceButton_->titleLabel()->setFont(sys::Font::system(14));
    adviceButton_->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    // The cell owns the button, so a strong capture in the handler would form a cycle and keep the
    // cell alive.
    const std::weak_ptr<NineCell> weakCell = std::static_pointer_cast<NineCell>(shared_from_this());
    adviceButton_->addTarget(weakCell, sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto self = weakCell.lock()) self->onClickAdvice();
    });
    addSubview(adviceButton_);
}

std::shared_ptr<NineCellModel> NineCell::post() const {
    return std::dynamic_pointer_cast<NineCellModel>(modelItem());
}

void NineCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto shown = std::dynamic_pointer_cast<NineCellModel>(item);
    // An item of another class, or none, empties the grid, so a reused row does not show the goods
    // of its earlier post.
    nineView_->setGoodsArray(shown ? shown->goodsArray() : NineCellModel::Goods{});
}

void NineCell::onClickAdvice() {
    // A delegate that does not implement NineCellDelgate is passed over.
    if (const auto listener = std::dynamic_pointer_cast<NineCellDelgate>(delegate()))
        listener->NineCellSelectAdvice(*this);
}

std::optional<double> NineCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kHeight;
}

void NineCell::goodsViewSelected(GoodsView& view) {
    const auto shown = post();
    if (!shown || !view.goods()) return;
    auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
    detail->setFid(shown->fid());
    detail->setGid(view.goods()->gid());
    AppDelegate::pushOnRootNavigator(detail);
}
