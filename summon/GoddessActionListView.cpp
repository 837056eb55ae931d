/*
 * Shows the call list as a table fed from a paged model. Once the panel is shared-owned it wires
 * the table and the back button, creates the model and requests the first page. A reply is parsed
 * into the model and the table reloaded; building a row near the end requests the following page,
 * which runs through the same path. Tapping a won row leads to the chat, and the back button
 * starts the slide that ends in the panel's removal.
 */
#include "summon/GoddessActionListView.h"

#include "account/ReplyScope.h"
#include "chat/SmsListVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GodActionListModel.h"
#include "summon/GodGrabCell.h"
#include "summon/GodGrabModel.h"
#include "summon/GodGrabRecordCell.h"
#include "summon/GodGrabWordCell.h"
#include "summon/RootNavigation.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"

// Only the subviews are built here. No shared_ptr to the panel exists yet during construction, so
// whatever needs one waits for afterInit().
GoddessActionListView::GoddessActionListView(sys::Rect frame) : QYAnimationView(frame) {
    initializeView();
}

void GoddessActionListView::afterInit() {
    QYAnimationView::afterInit();
    const auto self = sys::sharedFrom(this);
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    // The panel owns the button and the button owns this action, so a strong pointer here would
    // form a cycle and keep the panel alive.
    const std::weak_ptr<GoddessActionListView> weakSelf = self;
    backButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto panel = weakSelf.lock()) panel->onClickBack();
    });
    // Comes last: the request needs shared_from_this(), and its reply reloads a table that must
    // already have its data source.
    initializeData();
}

void GoddessActionListView::initializeView() {
    const double width = frame().width();
    auto bar = std::make_shared<sys::View>(sys::Rect{0, 0, width, kBarHeight});
    bar->setBackgroundColor(sys::Color::rgb255(238, 238, 238));
    addSubview(bar);

    auto backIcon = std::make_shared<sys::ImageView>(sys::Image::named("back_black"));
    backIcon->setCenter({15, kBarHeight / 2});
    bar->addSubview(backIcon);

    // The button is clear and lies above the icon, so the arrow stays visible and a tap on it
    // lands on the button's 100-point width.
    auto back = sys::Button::withType(sys::ButtonType::Custom);
    back->setFrame({0, 0, 100, kBarHeight});
    back->setBackgroundColor(sys::Color::clear());
    back->setTitle("返回");
    back->setTitleColor(sys::Color::black());
    back->titleLabel()->setFont(sys::Font::system(14));
    bar->addSubview(back);
    backButton_ = back;

    // The table takes what the bar leaves: a panel 400 points high gives it 356.
    tableView_ = std::make_shared<sys::TableView>(
        sys::Rect{0, kBarHeight, width, frame().height() - kBarHeight}, sys::TableViewStyle::Plain);
    tableView_->setBackgroundColor(sys::Color::whiteColor());
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    addSubview(tableView_);
    // The spinner covers the table, above it.
    if (refreshIndicator()) bringSubviewToFront(refreshIndicator().get());
}

void GoddessActionListView::initializeData() {
    model_ = sys::Object::make<GodActionListModel>();
    requestData(0);
}

void GoddessActionListView::requestData(std::int64_t type) {
    // Blocks a second next page while one is under way. A first-page request (type 0) is not held
    // back by the flag.
    if (type == 1 && nextPageAsked_) return;
    if (type == 1) nextPageAsked_ = true;
    if (type == 0 && refreshIndicator()) refreshIndicator()->startAnimating();
    // The next page starts after the stored cursor, so paging moves on instead of asking for
    // the first page again.
    const auto params =
        sys::Value::dictionary({{"nextpage", type == 0 ? std::string("0") : model_->nextPage()}});
    // The scope hands the panel to each handler as a reference, so the lambdas capture just the
    // type and no pointer to the panel.
    const ReplyScope<GoddessActionListView> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kListPath, HttpRequestEngine::kGet, type, params, shared_from_this(),
        scope.whileOwned([type](GoddessActionListView& panel,
                                const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (panel.refreshIndicator()) panel.refreshIndicator()->stopAnimating();
            // Parsing must precede the reload, because the table reads its row count and items
            // from the model.
            panel.model_->parseData(TNDataWrapper::dataWrapperWithObject(reply), type);
            panel.tableView_->reloadData();
        }),
        scope.whileOwned([](GoddessActionListView& panel, const std::shared_ptr<RequestOperation>&,
                            const sys::Error& error) {
            if (panel.refreshIndicator()) panel.refreshIndicator()->stopAnimating();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }),
        scope.whileOwned([type](GoddessActionListView& panel) {
            // Cleared in the end handler instead of the two reply handlers, so paging is not
            // blocked for good by a page that failed or whose reply was dropped.
            if (type == 1) panel.nextPageAsked_ = false;
        }));
}

void GoddessActionListView::onClickBack() {
    viewShow(false, true);
}

void GoddessActionListView::viewDidDisapper(bool animated) {
    QYAnimationView::viewDidDisapper(animated);
    // Last step, since the superview may hold the last reference to the panel.
    removeFromSuperview();
}

// Returns null for a row outside the list and for an item of another type, so callers test the
// result before using it. The model must exist.
std::shared_ptr<GodGrabModel> GoddessActionListView::itemAt(std::int64_t row) const {
    const auto& items = model_->modelItemArray();
    if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return nullptr;
    return std::dynamic_pointer_cast<GodGrabModel>(items[static_cast<std::size_t>(row)]);
}

std::int64_t GoddessActionListView::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    // The table gets its data source before the model is made, so a count asked for in between is
    // zero.
    return model_ ? static_cast<std::int64_t>(model_->modelItemArray().size()) : 0;
}

// The height is asked for without an item, so it depends on the panel's width alone and is the
// same for all rows.
double GoddessActionListView::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) {
    return GodGrabCell::cellHeight(nullptr, static_cast<std::int64_t>(frame().width()))
        .value_or(GodGrabCell::kRowHeight);
}

std::shared_ptr<sys::TableViewCell> GoddessActionListView::cellForRowAtIndexPath(
    sys::TableView&, const sys::IndexPath& indexPath) {
    const auto item = itemAt(indexPath.row);
    std::shared_ptr<GodGrabCell> cell;
    // A voice request wins over a word when a summons has both. A missing item falls through to
    // the word row.
    if (item && !item->voice().empty()) {
        cell = sys::View::make<GodGrabRecordCell>("GodGrabRecordCell");
    } else {
        cell = sys::View::make<GodGrabWordCell>("GodGrabWordCell");
    }
    cell->setData(item);
    const auto count = static_cast<std::int64_t>(model_->modelItemArray().size());
    // Asking one row early lets the page load before the end is reached: with six rows, building
    // index 4 triggers it. Rows are rebuilt on each reload, so this can be hit repeatedly;
    // requestData() drops the repeats.
    if (model_->hasMoreData() && indexPath.row == count - 2) requestData(1);
    return cell;
}

void GoddessActionListView::didSelectRowAtIndexPath(sys::TableView&,
                                                    const sys::IndexPath& indexPath) {
    const auto item = itemAt(indexPath.row);
    if (item && item->status() == GodGrabModel::Won) chatWithMens(item);
}

void GoddessActionListView::chatWithMens(const std::shared_ptr<GodGrabModel>& model) {
    if (isChat_ || !model) return;
    if (const auto navigator = appRootNavigator()) {
        navigator->pushViewController(
            sys::ViewController::make<SmsListVC>(model->uid(), model->nickname(), model->avatar()),
            true);
    }
    // The delegate is held weakly, so a grab screen that is already gone is simply not told.
    if (const auto listener = delegate()) listener->goddessChatWithModel(model);
    isChat_ = true;
}
