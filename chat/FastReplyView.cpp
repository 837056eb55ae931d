#include "chat/FastReplyView.h"

#include "account/ReplyScope.h"
#include "chat/FastReplyCell.h"
#include "chat/FastReplyVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/CommonModelItem.h"
#include "ui/LoadingView.h"

FastReplyView::FastReplyView(sys::Rect frame) : QYAnimationView(frame) {}

void FastReplyView::afterInit() {
    QYAnimationView::afterInit();
    createTranslucentView();
    setupView();
    downloadData();
}

void FastReplyView::setupView() {
    const sys::Rect bounds = this->bounds();
    auto panel = sys::Object::make<sys::View>(
        sys::Rect{0, kPanelTop, bounds.width(), bounds.height() - kPanelTop});
    panel->setBackgroundColor(sys::Color::whiteColor());
    panel->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    addSubview(panel);
    const double width = panel->frame().width();

    auto header = sys::Object::make<sys::View>(sys::Rect{0, 0, width, 44});
    panel->addSubview(header);
    auto title = sys::Object::make<sys::Label>();
    title->setText(kTitle);
    title->setFont(sys::Font::system(12));
    title->setTextColor(sys::Color::black());
    title->sizeToFit();
    title->setFrame(
        {10, (44 - title->frame().height()) / 2, title->frame().width(), title->frame().height()});
    header->addSubview(title);

    auto add = sys::Object::make<sys::Button>(sys::ButtonType::Custom);
    add->setFrame({width - 44, 0, 44, 44});
    add->setImage(sys::Image::named("button_add"), sys::ControlState::Normal);
    add->setImage(sys::Image::named("button_add"), sys::ControlState::Highlighted);
    const std::weak_ptr<FastReplyView> weakSelf = sys::sharedFrom(this);
    add->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) {
            self->addNewReply();
        }
    });
    header->addSubview(add);

    const double top = header->frame().maxY();
    tableView_ = sys::Object::make<sys::TableView>(
        sys::Rect{10, top, width - 20, panel->frame().height() - top}, sys::TableViewStyle::Plain);
    tableView_->setBackgroundColor(sys::Color::clear());
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setShowsHorizontalScrollIndicator(false);
    const std::shared_ptr<FastReplyView> self = sys::sharedFrom(this);
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->registerClass<FastReplyCell>(FastReplyCell::kIdentifier);
    panel->addSubview(tableView_);
}

void FastReplyView::downloadData() {
    dataArray_.clear();
    createRefreshIndicator();
    if (const auto& spinner = refreshIndicator()) {
        spinner->setHidden(false);
        spinner->startAnimating();
    }
    const auto stopSpinner = [scope = ReplyScope(this)] {
        const auto self = scope.owner();
        if (self && self->refreshIndicator()) {
            self->refreshIndicator()->stopAnimating();
            self->refreshIndicator()->setHidden(true);
        }
        return self;
    };
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kListPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), nullptr,
        [stopSpinner](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = stopSpinner();
            if (!self) return;
            const TNDataWrapper list = TNDataWrapper::dataWrapperWithObject(reply)
                                           .getDataWrapperForKey("data")
                                           .getDataWrapperForKey("list");
            for (std::size_t i = 0; list.data().isArray() && i < list.count(); ++i) {
                auto reply = std::make_shared<CommonModelItem>();
                reply->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
                self->dataArray_.push_back(std::move(reply));
            }
            self->tableView_->reloadData();
        },
        [stopSpinner](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            stopSpinner();
        });
}

void FastReplyView::addNewReply() {
    auto manager = sys::ViewController::make<FastReplyVC>();
    manager->setListArray(dataArray_);
    const std::weak_ptr<FastReplyView> weakSelf = sys::sharedFrom(this);
    manager->setCloseBlock([weakSelf](const std::vector<std::shared_ptr<CommonModelItem>>& list) {
        auto self = weakSelf.lock();
        // Only to a chat still there: a chat that left its stack took its picker off the window.
        if (!self || !self->superview()) return;
        self->setHidden(false);
        self->dataArray_ = list;
        self->tableView_->reloadData();
    });
    AppDelegate::pushOnRootNavigator(manager);
    setHidden(true);
}

std::int64_t FastReplyView::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(dataArray_.size());
}

double FastReplyView::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return 0;
    return FastReplyCell::cellHeight(dataArray_[row], 0).value_or(0);
}

std::shared_ptr<sys::TableViewCell> FastReplyView::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FastReplyCell>(
        tableView.dequeueReusableCellWithIdentifier(FastReplyCell::kIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (cell && row < dataArray_.size()) cell->setData(dataArray_[row]);
    return cell;
}

void FastReplyView::didSelectRowAtIndexPath(sys::TableView&, const sys::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return;
    if (const auto listener = delegate())
        listener->fastReplyViewSendMessage(dataArray_[row]->name());
}
