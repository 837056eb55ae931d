/*
 * Runs the screen where replies are added, changed and deleted. The rows start from listArray_;
 * after that each successful change replaces them with the list in the service's answer, so no row
 * is edited locally. editItem_ decides whether the confirm button adds or edits, and it changes
 * together with the input text and the button's title. On the way out the rows in the model go to
 * closeBlock_, which is used up by the first call.
 */
#include "chat/FastReplyVC.h"

#include <utility>

#include "account/ReplyScope.h"
#include "chat/FastReplyListCell.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TextView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/ColorUtil.h"
#include "ui/CommonModelItem.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(FastReplyVC, TNBaseTableViewController);

// The interface file "FastReplyVC": the input area above the list.
struct FastReplyVCNib {
    // The owner is the screen that loads the file. With any other owner the area is still built,
    // but nothing is wired to it.
    static std::vector<sys::ViewPtr> build(sys::Object* owner) {
        auto area = sys::Object::make<sys::View>(sys::Rect{0, 0, 320, 120});
        area->setBackgroundColor(sys::Color::whiteColor());
        area->setAutoresizingMask(sys::AutoresizingFlexibleWidth);

        auto text = sys::Object::make<sys::TextView>(sys::Rect{10, 10, 300, 60});
        text->setFont(sys::Font::system(14));
        text->setBackgroundColor(sys::Color::rgb255(245, 245, 245));
        text->layer().cornerRadius = 4;
        text->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        area->addSubview(text);

        auto confirm = sys::Object::make<sys::Button>(sys::ButtonType::Custom);
        confirm->setFrame({10, 78, 300, 32});
        confirm->setTitle(FastReplyVC::kAddTitle, sys::ControlState::Normal);
        confirm->setTitle(FastReplyVC::kAddTitle, sys::ControlState::Highlighted);
        confirm->titleLabel()->setFont(sys::Font::system(15));
        confirm->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
        confirm->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
        confirm->layer().cornerRadius = 4;
        confirm->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        area->addSubview(confirm);

        auto line = sys::Object::make<sys::View>(sys::Rect{0, 119.5, 320, 0.5});
        line->setBackgroundColor(sys::Color::rgb255(220, 220, 220));
        line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        area->addSubview(line);

        if (auto* screen = dynamic_cast<FastReplyVC*>(owner)) {
            // The screen's pointers are weak. Until initializeView adds the area to its view, only
            // the returned vector keeps it alive.
            screen->contentView_ = area;
            screen->contentTV_ = text;
            screen->confirmButton_ = confirm;
            // The button belongs to the screen's own view tree, so its action must not hold the
            // screen strongly. The weak pointer is of the base type, hence the cast back after
            // locking.
            const std::weak_ptr<sys::ViewController> weakScreen = screen->weak_from_this();
            confirm->addAction(
                sys::ControlEvent::TouchUpInside, [weakScreen](sys::Control& sender) {
                    if (auto self = std::static_pointer_cast<FastReplyVC>(weakScreen.lock())) {
                        self->onClickCOnfirm(sender);
                    }
                });
        }
        return {area};
    }
};

namespace {

[[maybe_unused]] const bool fastReplyVCNibRegistered =
    (sys::Nib::registerBuilder(FastReplyVC::kNibName, FastReplyVCNib::build), true);

}  // namespace

void FastReplyVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    // The view comes first: it binds the row class that the reload in initializeData relies on.
    initializeView();
    initializeData();
}

void FastReplyVC::initializeView() {
    view()->setBackgroundColor(ColorUtil::colorWithInt(0xECECEC));
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    setBarRedDotButtonWithText(
        *this, "关闭",
        [weakSelf](sys::Control&) {
            if (auto self = std::static_pointer_cast<FastReplyVC>(weakSelf.lock())) self->navback();
        },
        1);
    // Loading with this screen as owner fills contentView_, contentTV_ and confirmButton_. Each
    // area has to join the view inside the loop, because the vector holding it is gone afterwards
    // and the weak pointers would expire.
    for (const auto& area : sys::Nib::loadNibNamed(kNibName, this)) {
        sys::Rect frame = area->frame();
        frame.size.width = view()->frame().width();
        area->setFrame(frame);
        view()->addSubview(area);
    }
    // The table gives up the height of the input area and keeps its bottom edge. With the area
    // ending at 120, a table at 0 with height 500 becomes one at 120 with height 380.
    if (const auto area = contentView()) {
        const double bottom = area->frame().maxY();
        sys::Rect table = tableView()->frame();
        table.origin.y += bottom;
        table.size.height -= bottom;
        tableView()->setFrame(table);
    }
    bindTableCellWithNibName("FastReplyListCell", "CommonListModel");
}

void FastReplyVC::initializeData() {
    auto& rows = tableViewModel()->modelItemArray();
    // This appends to the model's rows, so a second call would list the initial replies twice.
    rows.insert(rows.end(), listArray_.begin(), listArray_.end());
    tableView()->reloadData();
}

void FastReplyVC::navback() {
    // The hand-back empties closeBlock_, so the parent change that follows when the screen leaves
    // finds nothing to call.
    handBackList();
    TNBaseTableViewController::navback();
}

// However the manager leaves its stack ("关闭", the right swipe back), the picker it hid gets the
// list back and shows again.
void FastReplyVC::didMoveToParentViewController(sys::ViewController* parent) {
    TNBaseTableViewController::didMoveToParentViewController(parent);
    // A null parent means the screen was taken out of its container; being added to one reports a
    // parent and must not hand anything back.
    if (!parent) handBackList();
}

void FastReplyVC::handBackList() {
    // The block is taken out of the field before it runs, so a second call, even one made from
    // inside the block, returns at once.
    const CloseBlock close = std::exchange(closeBlock_, nullptr);
    if (!close) return;
    Replies replies;
    // What goes back is the rows as last answered by the service; text still in the input area is
    // not part of it. Rows of another type are skipped.
    for (const auto& item : tableViewModel()->modelItemArray()) {
        if (auto reply = std::dynamic_pointer_cast<CommonModelItem>(item)) {
            replies.push_back(std::move(reply));
        }
    }
    close(replies);
}

void FastReplyVC::tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath&) {
    // Each row needs this before it can be tapped: the cell casts this pointer to
    // FastReplyListCellDelegate to reach the handlers below.
    cell.setDelegate(weak_from_this());
}

void FastReplyVC::setConfirmTitle(const std::string& title) {
    // The builder gave the highlighted state its own title, so changing only the normal one would
    // show the old word while the button is pressed.
    if (const auto button = confirmButton()) {
        button->setTitle(title, sys::ControlState::Normal);
        button->setTitle(title, sys::ControlState::Highlighted);
    }
}

void FastReplyVC::leaveEditMode() {
    if (const auto text = contentTV()) text->setText("");
    editItem_ = nullptr;
    setConfirmTitle(kAddTitle);
}

// Both handlers hold the scope instead of the screen and end the loading only if the screen is
// still there. On success the model is parsed before the table reloads, and done runs last, when
// the rows are already the new ones.
void FastReplyVC::send(const char* path, sys::Dictionary params,
                       std::function<void(FastReplyVC&)> done) {
    startloading();
    const ReplyScope scope(this);
    // No screen as observer: a change once sent is never cancelled by leaving the manager.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, HttpRequestEngine::kGet, 0, sys::Value(std::make_shared<sys::Dictionary>(params)),
        nullptr,
        [scope, done](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            // With the manager gone there are no rows to refresh, and the change has already been
            // made at the service.
            if (!self) return;
            self->endLoading();
            self->tableViewModel()->parseData(TNDataWrapper::dataWrapperWithObject(reply), 0);
            self->tableView()->reloadData();
            done(*self);
        },
        // What the service refused is hers whether or not the manager is still there: the toast
        // goes on the window and takes itself away. The engine hands the answer over only while
        // the session that asked stands, so after a logout or another sign-in nothing shows.
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (const auto self = scope.owner()) self->endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void FastReplyVC::onClickCOnfirm(sys::Control&) {
    const auto text = contentTV();
    const std::string name = text ? text->text() : "";
    // A missing text view yields an empty name, which this check turns down with the alert. That
    // is why text can be used without a test below.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(name),
                                                                    kEmptyAlert)) {
        return;
    }
    text->resignFirstResponder();
    // Editing reply "2" sends its id to kEditPath; with no item, or one without an id, the text is
    // added as a new reply. Edit mode ends only on success, so a refusal leaves the text in place
    // for another try.
    if (editItem_ && !editItem_->id().empty()) {
        send(kEditPath, {{"name", name}, {"id", editItem_->id()}},
             [](FastReplyVC& self) { self.leaveEditMode(); });
    } else {
        send(kAddPath, {{"name", name}}, [](FastReplyVC& self) { self.leaveEditMode(); });
    }
}

void FastReplyVC::fastReplyCellEdit(FastReplyListCell& cell) {
    const auto text = contentTV();
    if (!text) return;
    text->resignFirstResponder();
    const auto item = std::dynamic_pointer_cast<CommonModelItem>(cell.modelItem());
    if (!item || item->name().empty()) return;
    text->setText(item->name());
    // The shared pointer keeps the reply alive when an answer replaces the rows. A cell without a
    // usable reply returned above, leaving any edit in progress as it was.
    editItem_ = item;
    text->becomeFirstResponder();
    setConfirmTitle(kEditTitle);
}

void FastReplyVC::fastReplyCellDel(FastReplyListCell& cell) {
    if (const auto text = contentTV()) text->resignFirstResponder();
    const auto item = std::dynamic_pointer_cast<CommonModelItem>(cell.modelItem());
    if (!item || item->id().empty()) return;
    // The id is copied now because the cell may show another reply by the time the answer arrives.
    const std::string id = item->id();
    send(kDeletePath, {{"id", id}}, [id](FastReplyVC& self) {
        // The reply being edited is gone: a save must not send its id again.
        if (self.editItem_ && self.editItem_->id() == id) self.leaveEditMode();
    });
}
