/*
 * Builds and runs the sheet where one of the answering goddesses is chosen. create loads the views
 * made by build, then createListView puts the live grid into the empty list view. dataArray_ holds
 * the revealed goddesses, and each change to it refreshes both the count label and the padded
 * slots of the grid. Ticks are set by the grid on the shared models, and confirming reads them
 * back from dataArray_, reports the choice and hides the sheet.
 */
#include "summon/GoddessSelectView.h"

#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "summon/GoddessSelectedModel.h"
#include "summon/SlideUpSheet.h"
#include "ui/GlobalConfig.h"

namespace {

// The heights depend on each other: the grid ends at 48 + 210 = 258, the button runs from 278 to
// 322, and 8 points remain below it in the 330-point card. A change to one needs a check of the
// others.
constexpr double kSheetHeight = 330;
constexpr double kListTop = 48;
// Two rows, each 105 high.
constexpr double kListHeight = 2 * 105;
const sys::Color kChoicePink = sys::Color::rgb255(255, 89, 147);

}  // namespace

// The look: a white card at the bottom of a dimmed screen, the number of goddesses who
// answered, the grid of two rows of three, and a wide confirm button.
std::vector<sys::ViewPtr> GoddessSelectView::build(sys::Object* owner) {
    (void)owner;
    const sys::Rect screen = sys::Screen::main().bounds();
    auto sheet = std::make_shared<GoddessSelectView>();
    sheet->setFrame(screen);

    const auto dimming = SlideUpSheet::addDimming(*sheet);
    const auto content = SlideUpSheet::addCard(*sheet, kSheetHeight);

    auto count = std::make_shared<sys::Label>(sys::Rect{15, 10, 34, 30});
    count->setFont(sys::Font::boldSystem(22));
    count->setTextColor(kChoicePink);
    count->setTextAlignment(sys::TextAlignment::Center);
    count->setText("0");
    content->addSubview(count);
    auto caption = std::make_shared<sys::Label>(sys::Rect{50, 15, 250, 20});
    caption->setFont(sys::Font::system(14));
    caption->setTextColor(sys::Color::white(0.4));
    caption->setText("位女神响应了你的召唤，选一位吧");
    content->addSubview(caption);

    // An empty container that fixes the grid's place; createListView fills it once the sheet has
    // been loaded.
    auto list = std::make_shared<sys::View>(sys::Rect{0, kListTop, screen.width(), kListHeight});
    content->addSubview(list);

    auto confirm = std::make_shared<sys::Button>(
        sys::Rect{20, kListTop + kListHeight + 20, screen.width() - 40, 44});
    confirm->setBackgroundColor(kChoicePink);
    // Half the button's height of 44, which makes its ends full half circles.
    confirm->layer().cornerRadius = 22;
    confirm->setTitle("确定");
    confirm->setTitleColor(sys::Color::whiteColor());
    confirm->titleLabel()->setFont(sys::Font::system(17));
    // The sheet's view tree owns the button and the button owns this action, so a strong pointer
    // here would form a cycle and the sheet would never be freed.
    const std::weak_ptr<GoddessSelectView> weakSheet = sheet;
    confirm->addAction(sys::ControlEvent::TouchUpInside, [weakSheet](sys::Control& sender) {
        if (const auto s = weakSheet.lock()) s->onClickConfirm(sender);
    });
    content->addSubview(confirm);

    // These members are weak: the view tree owns the subviews, and the accessors return null once
    // a view is gone, which is why the callers check them.
    sheet->alphaView_ = dimming;
    sheet->displayView_ = content;
    sheet->goddessNumber_ = count;
    sheet->goddessListView_ = list;
    sheet->confirmButton_ = confirm;
    return {sheet};
}

std::shared_ptr<GoddessSelectView> GoddessSelectView::create(sys::Rect frame) {
    auto sheet = SlideUpSheet::load<GoddessSelectView>(kNibName, build, frame);
    // Runs after loading because the grid needs the list view to exist and the sheet to be owned
    // by a shared pointer. A failed load is passed on as null.
    if (sheet) sheet->createListView();
    return sheet;
}

void GoddessSelectView::createListView() {
    const auto list = goddessListView();
    if (!list) return;
    collectionView_ = sys::View::make<GoddessListCollectionView>(list->bounds());
    collectionView_->setDelegate(std::static_pointer_cast<GoddessSelectView>(shared_from_this()));
    // Fills the grid even when no one has answered, so six waiting slots appear from the start.
    collectionView_->setGoddessArray(formatDataArray());
    list->addSubview(collectionView_);
    showCount();
}

std::vector<std::shared_ptr<GoddessSelectedModel>> GoddessSelectView::formatDataArray() const {
    // The vector starts with kSlots nulls, and the loop overwrites as many as there are goddesses.
    // Two answers give two models and four nulls; with eight, the first six are shown and the rest
    // stay in dataArray_.
    std::vector<std::shared_ptr<GoddessSelectedModel>> slots(kSlots);
    for (std::size_t i = 0; i < kSlots && i < dataArray_.size(); ++i) slots[i] = dataArray_[i];
    return slots;
}

void GoddessSelectView::showCount() {
    // Counts dataArray_ and not the grid's slots, so the padding nulls are left out.
    if (const auto label = goddessNumber()) label->setText(std::to_string(dataArray_.size()));
}

void GoddessSelectView::setDataArray(std::vector<std::shared_ptr<GoddessSelectedModel>> goddesses) {
    dataArray_ = std::move(goddesses);
    showCount();
    // Without a grid the goddesses are still kept, and createListView would read them from
    // dataArray_.
    if (collectionView_) collectionView_->setGoddessArray(formatDataArray());
}

void GoddessSelectView::addNewGoddess(const std::shared_ptr<GoddessSelectedModel>& goddess) {
    // Appended at the end, so goddesses already shown keep their slots, and their ticks too,
    // because the same model objects go back to the grid.
    dataArray_.push_back(goddess);
    if (collectionView_) collectionView_->setGoddessArray(formatDataArray());
    showCount();
}

void GoddessSelectView::setInvalidTime(std::int64_t seconds) {
    const auto button = confirmButton();
    if (!button) return;
    const std::string title = "确定（" + std::to_string(seconds) + "s）";
    button->setTitle(title);
    // The highlighted title has to follow each new time as well, or a pressed button would show an
    // earlier one. For 7 seconds both read "确定（7s）".
    button->setTitle(title, sys::ControlState::Highlighted);
    button->titleLabel()->setText(title);
}

std::shared_ptr<GoddessSelectedModel> GoddessSelectView::selectedModel() const {
    for (const auto& goddess : dataArray_) {
        if (goddess && goddess->isSelected()) return goddess;
    }
    return nullptr;
}

void GoddessSelectView::viewShow(bool show, bool animated) {
    // Asking for the state the sheet is already in does nothing, so repeated calls start no second
    // slide.
    if (show == shown_) return;
    // Changes before the slide begins, so isShown tells where the sheet is heading, not whether
    // the movement has finished.
    shown_ = show;
    SlideUpSheet::slide(shared_from_this(), alphaView(), show, animated);
}

void GoddessSelectView::onClickConfirm(sys::Control& sender) {
    (void)sender;
    const auto goddess = selectedModel();
    if (!goddess) {
        // The sheet stays up after the message, so a choice can still be made.
        GlobalConfig::showAlertViewWithMessage(kNoChoiceMessage, 0);
        return;
    }
    // The choice is reported before the sheet is hidden. If the delegate is gone, the sheet hides
    // all the same.
    if (const auto delegate = delegate_.lock()) delegate->goddessSelectedWithGoddess(goddess);
    viewShow(false, true);
}

void GoddessSelectView::goddessCellClick(const sys::IndexPath& indexPath) {
    (void)indexPath;
    // Hidden without a slide because the profile is being opened. Goddesses and ticks are left
    // alone, so the sheet can return unchanged.
    viewShow(false, false);
}

void GoddessSelectView::touchesEnded(const std::vector<sys::Touch>& touches) {
    const auto content = displayView();
    // A touch on the card never closes the sheet; if the card no longer exists, touches are
    // ignored.
    if (content && SlideUpSheet::endedOutside(touches, *content)) viewShow(false, true);
}
