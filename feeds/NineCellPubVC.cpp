/*
 * Edits a nine-cell post and sends it to the service, as a new post when fid_ is empty and as a
 * saved one otherwise. A tap on a cell records its slot in index_ and opens the goods hub with a
 * fresh cart; the cart's submission comes back here, fills cells from that slot and returns to
 * this screen. addIndex_ is the last slot that answers taps, and it moves on as cells fill.
 * Confirming checks the cells and texts, posts them, and tells the post lists to reload.
 */
#include "feeds/NineCellPubVC.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/NineCellModel.h"
#include "feeds/NineCellView.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextRange.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/WhileAlive.h"
#include "wardrobe/GoddessDressRoomVC.h"

SYS_REGISTER_CLASS(NineCellPubVC, TNBaseViewController);

namespace {

constexpr double kPubGrid = 315;
// Room under the last field, so the points line never sits on the screen's edge.
constexpr double kContentBottom = 16;
// setBarRedDotButtonWithText's type for the right side of the bar.
constexpr std::int64_t kRightBarItem = 2;
// Where the screen's view rests under the status and navigation bars.
constexpr double kRestingTop = 64;
const sys::Color kPubAccent = sys::Color::rgb255(255, 100, 165);

// The number pad limits just the keys on offer; the text is not checked as a number here and is
// sent as it stands.
std::shared_ptr<sys::TextField> numberField(sys::Rect frame, const char* placeholder) {
    auto field = std::make_shared<sys::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setKeyboardType(sys::KeyboardType::NumberPad);
    field->setBackgroundColor(sys::Color::white(1));
    field->setFont(sys::Font::system(14));
    return field;
}

}  // namespace

void NineCellPubVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    // The cast fixes which base's address is registered, since with several base classes it may
    // differ from that of the whole object.
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const sys::ViewController*>(this), sys::kKeyboardWillChangeFrameNotification,
        whileAlive<NineCellPubVC>(weak_from_this(),
                                  [](NineCellPubVC& self, const sys::Notification& note) {
                                      self.keyboardFrameChanged(note);
                                  }));
    // A post being edited must have its fid_ set before the view loads, or the form stays blank.
    if (!fid_.empty()) requestData();
}

// Moves the whole view with the keyboard. A hidden keyboard puts it back to a fixed top; any other
// change shifts it by the distance the keyboard's upper edge travelled.
void NineCellPubVC::keyboardFrameChanged(const sys::Notification& note) {
    const sys::Rect end =
        sys::Keyboard::rectFromValue(note.userInfo[sys::kKeyboardFrameEndUserInfoKey]);
    const sys::Rect begin =
        sys::Keyboard::rectFromValue(note.userInfo[sys::kKeyboardFrameBeginUserInfoKey]);
    const double duration = note.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
    // The animation blocks hold the view weakly, so a keyboard change does not keep a closed
    // screen's view alive.
    const std::weak_ptr<sys::View> weakView = view();
    // An end position at or below the screen's bottom means that the keyboard is leaving. The top
    // is set outright, not added back, so earlier shifts cannot leave a remainder.
    if (end.minY() >= sys::Screen::main().bounds().size.height) {
        sys::Animation::animate(duration, [weakView] {
            const auto screen = weakView.lock();
            if (!screen) return;
            sys::Rect frame = screen->frame();
            frame.origin.y = kRestingTop;
            screen->setFrame(frame);
        });
        return;
    }
    // An upper edge going from 568 to 352 gives a rise of 216 and takes the view's top from 64 to
    // -152. A keyboard that then grows by 36 adds just those 36, and one that shrinks gives a
    // negative rise, which lowers the view.
    const double rise = begin.minY() - end.minY();
    // The step gets copies of rise and duration, so it does not depend on the notification.
    postInSession([weakView, rise, duration] {
        sys::Animation::animate(duration, [weakView, rise] {
            const auto screen = weakView.lock();
            if (!screen) return;
            sys::Rect frame = screen->frame();
            frame.origin.y -= rise;
            screen->setFrame(frame);
        });
    });
}

void NineCellPubVC::initializeView() {
    view()->setBackgroundColor(sys::Color::rgb255(238, 238, 238));
    setTitle("九宫格");
    // The back button asks before a half-made post is thrown away.
    setBarBackButton(
        *this, whileAlive<NineCellPubVC>(
                   weak_from_this(), [](NineCellPubVC& self, sys::Control&) { self.navback(); }));
    setBarRedDotButtonWithText(
        *this, "发布",
        whileAlive<NineCellPubVC>(
            weak_from_this(), [](NineCellPubVC& self, sys::Control&) { self.onClickedConfirm(); }),
        kRightBarItem);

    const auto self = std::static_pointer_cast<NineCellPubVC>(shared_from_this());
    const double width = view()->bounds().size.width;
    scrollView_ = std::make_shared<sys::ScrollView>(view()->bounds());
    scrollView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                     sys::AutoresizingFlexibleHeight);
    // A drag always scrolls, even when everything fits, so it always puts the keyboard away.
    scrollView_->setAlwaysBounceVertical(true);
    // The text view's delegate role is a scroll-view delegate too.
    scrollView_->setDelegate(std::static_pointer_cast<sys::TextViewDelegate>(self));
    view()->addSubview(scrollView_);

    NineCellLayoutModel layout;
    layout.size = {105, 105};
    // The grid is three cells of 105 wide and centred: at a width of 320 it starts at x 2.5.
    nineView_ = sys::View::make<NineCellView>(
        sys::Rect{(width - kPubGrid) / 2, 8, kPubGrid, kPubGrid}, layout);
    nineView_->setDelegate(self);
    nineView_->setEnableMove(true);
    scrollView_->addSubview(nineView_);
    // Slot 0 shows the add mark and the others a plain picture. These go straight to the image
    // views, so the cells still have no goods, which is how goodsViewSelected knows an empty cell.
    for (std::int64_t slot = 0; slot < 9; ++slot) {
        nineView_->goodsViewOfIndex(slot)->imageview()->setImage(
            sys::Image::named(slot == 0 ? "bg_ninecell_add" : "bg_ninecell_one"));
    }

    const double top = kPubGrid + 16;
    textView_ = std::make_shared<sys::TextView>(sys::Rect{10, top, width - 20, 70});
    textView_->setFont(sys::Font::system(14));
    textView_->setText(kHint);
    textView_->setDelegate(self);
    scrollView_->addSubview(textView_);
    // Two fields share the width with three gaps of 10: at 320 each is 145 wide, and they start at
    // 10 and 165.
    bagTF_ = numberField({10, top + 78, (width - 30) / 2, 32}, "红包个数");
    bagTF_->setDelegate(self);
    scrollView_->addSubview(bagTF_);
    pointTF_ = numberField({20 + (width - 30) / 2, top + 78, (width - 30) / 2, 32}, "每个红包积分");
    pointTF_->setDelegate(self);
    scrollView_->addSubview(pointTF_);
    pointLabel_ = std::make_shared<sys::Label>(sys::Rect{10, top + 114, width - 20, 20});
    pointLabel_->setFont(sys::Font::system(12));
    pointLabel_->setTextColor(sys::Color::white(0.45));
    scrollView_->addSubview(pointLabel_);
    scrollView_->setContentSize({width, pointLabel_->frame().maxY() + kContentBottom});
    // At first slot 0 alone answers taps, so the grid is filled from its beginning.
    addIndex_ = 0;
    refreshTotalPointLabel();
}

void NineCellPubVC::scrollViewDidScroll(sys::ScrollView& scrollView) {
    // The text view reports its own scrolling to this delegate too; without the comparison, text
    // scrolling inside it would close the keyboard while someone types.
    if (&scrollView == scrollView_.get()) resignFocus();
}

// Fetches the post to be edited. Both handlers end the loading state begun here, so a failed
// request leaves the form usable with its initial contents.
void NineCellPubVC::requestData() {
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kLoadPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"fid", GlobalConfig::convertToString(sys::Value(fid_))}}),
        shared_from_this(),
        ReplyScope<NineCellPubVC>(this).whileOwned([](NineCellPubVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Value& reply) {
            self.endLoading();
            // The parsed post is a local value: the grid takes its goods as shared pointers and
            // the fields copy its texts, so nothing refers to it afterwards.
            NineCellModel post;
            post.parseData(
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
            self.refreshViewWithNineCellModel(post);
        }),
        ReplyScope<NineCellPubVC>(this).whileOwned([](NineCellPubVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Error&) { self.endLoading(); }));
}

void NineCellPubVC::refreshViewWithNineCellModel(const NineCellModel& post) {
    nineView_->setGoodsArray(post.goodsArray());
    for (const auto& cell : nineView_->viewArray()) cell->setUserInteractionEnabled(true);
    // goodsViewSelected turns away slots above addIndex_, so a loaded post needs a bound that
    // covers the whole grid for each goods to be replaceable.
    addIndex_ = kEveryCell;
    // The balance comes from total_point, while point is the amount in each red packet and goes
    // into its field below.
    point_ = post.totalPoint();
    refreshTotalPointLabel();
    bagTF_->setText(post.bagNum());
    pointTF_->setText(post.point());
    textView_->setText(post.content());
}

void NineCellPubVC::refreshTotalPointLabel() {
    if (point_.empty()) {
        pointLabel_->setText("");
        return;
    }
    // The coloured range is counted in UTF-16 units, not bytes. With 120 points it starts at 5 and
    // is 3 long, whereas the prefix takes 13 bytes in UTF-8.
    const std::string prefix = "(我的积分";
    sys::AttributedString text(prefix + point_ + ")", sys::Font::system(12));
    text.setColor(kPubAccent,
                  {sys::TextRange::utf16Length(prefix), sys::TextRange::utf16Length(point_)});
    pointLabel_->setAttributedText(text);
}

void NineCellPubVC::goodsViewSelected(GoodsView& view) {
    const std::int64_t slot = view.index();
    // With slots 0 to 2 filled addIndex_ is 3: slots 0 to 3 respond, and a tap on slot 4 is
    // ignored so that no gap arises.
    if (slot > addIndex_) return;
    index_ = slot;
    // Each tap gets a new cart, so picks from an earlier visit cannot come back with this one.
    cart_ = std::make_shared<GoodsShoppingCart>();
    cart_->setDelegate(std::static_pointer_cast<NineCellPubVC>(shared_from_this()));
    cart_->setAddButtonTitle("添加");
    // An empty cell asks for a list of picks, a filled one for a single replacement.
    // GoodsShoppingCartSubmit reads this same flag back to tell the two apart.
    cart_->setShowBottomList(view.goods() == nullptr);
    auto hub = sys::ViewController::make<GoddessDressRoomVC>();
    hub->setCart(cart_);
    AppDelegate::pushOnRootNavigator(hub);
}

// Picks go into the cells from the tapped one on, each at its place in the picked list; a
// place past the last cell has none, but counts as used: addIndex goes past it.
void NineCellPubVC::GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    const bool multiPick = cart_ && cart_->showBottomList();
    if (multiPick) {
        std::int64_t last = -1;
        bool placed = false;
        for (std::size_t k = 0; k < goods.size(); ++k) {
            // With index_ 7 and three picks, the first two fill slots 7 and 8. The third falls on
            // 9, where there is no cell, so last becomes 9 and addIndex_ ends at 10.
            const std::int64_t slot = index_ + static_cast<std::int64_t>(k);
            const auto& item = goods[k];
            if (!nineView_->goodsViewOfIndex(slot)) {
                last = slot;
                continue;
            }
            // A pick without a gid leaves its cell as it was and does not move last, but the picks
            // after it keep their own places.
            if (!item || item->gid().empty()) continue;
            nineView_->setGoods(item, slot);
            last = slot;
            placed = true;
        }
        // When no pick was placed, the add mark and addIndex_ stay where they were.
        if (placed) refreshNineViewWithSelectedIndex(last);
    } else if (!goods.empty()) {
        // A replacement uses the first pick alone and leaves addIndex_ unchanged, as no further
        // cell was filled.
        nineView_->setGoods(goods.front(), index_);
    }
    // Going back to this controller closes the hub and whatever was pushed above it, and it
    // happens after an empty submission too.
    if (const auto root = AppDelegate::currentRootNavigator()) {
        root->popToViewController(shared_from_this(), true);
    }
}

void NineCellPubVC::refreshNineViewWithSelectedIndex(std::int64_t slot) {
    // After slot 8 there is no next cell to mark, and just the bound moves on, to 9.
    if (const auto next = nineView_->goodsViewOfIndex(slot + 1)) {
        next->imageview()->setImage(sys::Image::named("bg_ninecell_add"));
    }
    addIndex_ = slot + 1;
}

sys::Dictionary NineCellPubVC::postArgument() const {
    sys::Dictionary form{
        {"num", bagTF_->text()},
        {"point", pointTF_->text()},
        {"title", textView_->text()},
        {"gid", GoodsItem::gidListOfGoodsArray(nineView_->goodsItems())},
    };
    // A new post is sent without the fid key instead of with an empty one.
    if (!fid_.empty()) form.set("fid", fid_);
    return form;
}

// The checks run in order and stop at the first that fails, so one message is shown at a time and
// loading starts after all have passed.
void NineCellPubVC::onClickedConfirm() {
    const auto fail = [](const char* message) {
        GlobalConfig::showAlertViewWithMessage(message, 0);
    };
    if (nineView_->goodsItems().size() < 9) return fail("商品不够九个哦");
    const std::string& text = textView_->text();
    // The length is in UTF-16 units: ten Chinese characters count as 10, though they take 30 bytes
    // in UTF-8, and an emoji outside the basic plane counts as 2.
    if (sys::TextRange::utf16Length(text) < 10) return fail("输入字数最少为10字");
    // Whether the red packets are numbers the balance covers is the service's to say.
    if (bagTF_->text().empty()) return fail("请设置红包个数");
    if (pointTF_->text().empty()) return fail("请设置每个红包的积分");
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        fid_.empty() ? kAddPath : kSavePath, HttpRequestEngine::kPost, 0,
        sys::Value(std::make_shared<sys::Dictionary>(postArgument())), shared_from_this(),
        [scope = ReplyScope<NineCellPubVC>(this)](const std::shared_ptr<RequestOperation>&,
                                                  const sys::Value&) {
            // Published: the lists of posts reload whether or not this screen is still there,
            // while the session that published stands.
            const auto self = scope.owner();
            // The owner is held by a shared pointer for the whole handler, so it stays valid while
            // observers of the notification run, before its navigation controller is asked for.
            if (self) self->endLoading();
            sys::NotificationCenter::defaultCenter().post(NOTI_NINEGOODSCHANGED);
            const auto navigation = self ? self->navigationController() : nullptr;
            if (navigation) navigation->popToRootViewControllerAnimated(true);
        },
        ReplyScope<NineCellPubVC>(this).whileOwned([](NineCellPubVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Error& error) {
            self.endLoading();
            // The message for the user travels in the error's domain; an empty one ends the
            // loading without an alert.
            if (!error.domain.empty()) GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

bool NineCellPubVC::textFieldShouldReturn(sys::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

// Focus is not tracked, so all three inputs are told to give it up.
void NineCellPubVC::resignFocus() {
    textView_->resignFirstResponder();
    bagTF_->resignFirstResponder();
    pointTF_->resignFirstResponder();
}

void NineCellPubVC::navback() {
    resignFocus();
    showAlertViewWithTitle(
        "", "确认放弃当前页面操作？", "取消",
        whileAlive<NineCellPubVC>(weak_from_this(),
                                  [](NineCellPubVC& self, std::int64_t index) {
                                      // Index 1 is the confirming button "确定"; any other answer
                                      // keeps the screen and its contents.
                                      if (index != 1) return;
                                      if (const auto navigation = self.navigationController())
                                          navigation->popViewControllerAnimated(true);
                                  }),
        "确定");
}

void NineCellPubVC::textViewDidBeginEditing(sys::TextView& textView) {
    // The hint is ordinary text set by initializeView, so it has to be taken out by hand; text
    // that differs from it is kept.
    if (textView.text() == kHint) textView.setText("");
}

bool NineCellPubVC::textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange,
                                                    const std::string& replacement) {
    // The keyboard closes for a replacement that is exactly one line break; a pasted text that
    // merely contains one does not close it.
    if (replacement == "\n") textView.resignFirstResponder();
    return true;
}
