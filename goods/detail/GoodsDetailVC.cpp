/*
 * Shows one goods by its id and lets the user buy it; gender 0 can also collect and share it. The
 * builder fills the view fields, initializeView wires the handlers and ends by sending the
 * request, and the reply becomes model_, from which refreshView sets texts, colours and images.
 * The id has to be set before the view loads, because the request reads it then. Callbacks here
 * keep no strong hold on the screen: they ask for it again and cope when it is gone. The share
 * panel and the picture tap count belong to the class, not to one screen.
 */
#include "goods/detail/GoodsDetailVC.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsDetailText.h"
#include "goods/detail/GoodsShare.h"
#include "goods/detail/QYImageTextView.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "goods/detail/TaokeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "rewards/ShareView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsDetailVC, TNBaseViewController);

namespace {

// Compared with UserCenter::currentUserGender(). Any value but 0 gets the screen without points,
// collect and share; only 1 counts the picture tap.
constexpr std::int64_t kSingleDetailGoddess = 0;
constexpr std::int64_t kSingleDetailMan = 1;

// Also the user info of the collection notifications, so listeners find the id under "gid".
sys::Value gidStatistics(const std::string& gid) {
    return sys::Value::dictionary({{"gid", gid}});
}

}  // namespace

// The picture, then title, price and points, the size hint and the buy button.
std::vector<sys::ViewPtr> GoodsDetailVC::build(sys::Object* owner) {
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto root = std::make_shared<sys::View>(screen);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    root->setBackgroundColor(sys::Color::whiteColor());
    // The picture is a square as wide as the screen and the rest is placed below it by width: at
    // width 320 the title starts at y 328, the price row at 366 and the size hint at 392.
    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width, width});
    photo->setContentMode(sys::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    // initializeView puts the tap recognizer on this view, so it has to take touches.
    photo->setUserInteractionEnabled(true);
    root->addSubview(photo);
    auto soldOut = std::make_shared<sys::ImageView>(sys::Image::named("goods_sold_out"));
    // Added after the picture so that it lies on top of it; it stays hidden until refreshView
    // finds the goods off the shelf.
    soldOut->setCenter(photo->center());
    soldOut->setHidden(true);
    root->addSubview(soldOut);
    auto title = std::make_shared<sys::Label>(sys::Rect{10, width + 8, width - 20, 34});
    title->setFont(sys::Font::system(13));
    title->setNumberOfLines(2);
    // Stands in until refreshView sets the real title.
    title->setText("商品名称");
    root->addSubview(title);
    auto price = std::make_shared<sys::Label>(sys::Rect{10, width + 46, 120, 22});
    price->setFont(sys::Font::boldSystem(17));
    price->setTextColor(goods_palette::kPink);
    root->addSubview(price);
    auto points = std::make_shared<sys::Label>(sys::Rect{130, width + 46, 90, 22});
    points->setFont(sys::Font::system(12));
    points->setTextColor(sys::Color::white(0.5));
    root->addSubview(points);
    auto size = std::make_shared<sys::Label>(sys::Rect{10, width + 72, width - 20, 20});
    root->addSubview(size);
    auto buy = sys::Button::withType(sys::ButtonType::Custom);
    buy->setFrame({width - 110, width + 42, 100, 34});
    buy->setTitle("去购买");
    buy->setTitleColor(sys::Color::whiteColor());
    buy->titleLabel()->setFont(sys::Font::system(14));
    buy->setBackgroundColor(goods_palette::kPink);
    buy->layer().cornerRadius = 4;
    root->addSubview(buy);
    // initializeView and refreshView use these fields without a null check, so a view they touch
    // has to be handed over here. For an owner of another class the views are built but not wired.
    if (auto* screenOwner = dynamic_cast<GoodsDetailVC*>(owner)) {
        screenOwner->photoIV_ = photo;
        screenOwner->soldOutIV_ = soldOut;
        screenOwner->titleLabel_ = title;
        screenOwner->priceLabel_ = price;
        screenOwner->pointLabel_ = points;
        screenOwner->sizeLabel_ = size;
        screenOwner->buyButton_ = buy;
        // The screen owns the button and the button owns this action; a strong pointer here would
        // keep both alive for good.
        const std::weak_ptr<sys::ViewController> weakOwner = screenOwner->weak_from_this();
        buy->addAction(sys::ControlEvent::TouchUpInside, [weakOwner](sys::Control&) {
            if (const auto vc = std::static_pointer_cast<GoodsDetailVC>(weakOwner.lock()))
                vc->onClickBuy();
        });
    }
    return {root};
}

// The static makes the registration run once, at the first construction, however many screens
// follow. It has to be done before the view is loaded by this name.
GoodsDetailVC::GoodsDetailVC() : TNBaseViewController(kNibName) {
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
}

// One slot for all detail screens, returned by reference so that openPanel can be given the slot
// itself. onClickShare looks in it to see whether a panel is already up.
std::shared_ptr<ShareView>& GoodsDetailVC::sharePanel() {
    static std::shared_ptr<ShareView> panel;
    return panel;
}

// Lives as long as the process, not the screen, so opening another goods does not start the count
// again.
int& GoodsDetailVC::pictureTapCount() {
    static int count = 0;
    return count;
}

void GoodsDetailVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void GoodsDetailVC::initializeView() {
    const std::weak_ptr<GoodsDetailVC> weakSelf = sys::sharedFrom(this);
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->navback();
    });
    setTitle(kTitle);
    const std::int64_t gender = UserCenter::currentUserGender();
    if (gender != kSingleDetailGoddess) pointLabel_->setHidden(true);
    // favButton_ is made only in this branch and stays null for everyone else, which is what
    // refreshFavButton tests for.
    if (gender == kSingleDetailGoddess) {
        favButton_ = sys::Button::withType(sys::ButtonType::Custom);
        favButton_->setFrame({0, 0, 44, 44});
        favButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                              [weakSelf](sys::Control&) {
                                  if (const auto self = weakSelf.lock()) self->onClickFav();
                              });
        setRightBarButtonWithNormalImg(
            *this, std::string("share_black"), std::string("share_black"),
            [weakSelf](sys::Control&) {
                if (const auto self = weakSelf.lock()) self->onClickShare();
            },
            favButton_);
        // No model has been loaded yet, so this gives the button its "not collected" image until
        // the reply comes.
        refreshFavButton();
    }
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (const auto self = weakSelf.lock()) self->imageviewTap(recognizer);
    });
    photoIV_->addGestureRecognizer(tap);
    // Comes last, so the button and the handlers are in place before a reply can be shown.
    requestData();
}

void GoodsDetailVC::requestData() {
    startloading();
    // Both callbacks reach the screen through this scope and have to allow for owner() giving
    // nothing.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"gid", gid_}}),
        shared_from_this(),
        [scope](const auto&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            // Each reply fills a new model that replaces the old one whole, so no field of an
            // earlier answer lingers.
            auto model = std::make_shared<SceneLinkCustomModelItem>();
            model->parseData(
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
            self->model_ = model;
            self->refreshView();
        },
        [scope](const auto&, const sys::Error& error) {
            if (const auto self = scope.owner()) self->endLoading();
            // Outside the owner check: the message is shown even when the screen is no longer
            // there to end its loading.
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void GoodsDetailVC::refreshView() {
    if (!model_ || !model_->goods()) return;
    const GoodsItem& goods = *model_->goods();
    sys::setShowActivityIndicatorView(photoIV_, true);
    sys::setImageWithURL(photoIV_, goods.img());
    titleLabel_->setText(goods.title());
    priceLabel_->setText(GoodsDetailText::price(goods.price()));
    pointLabel_->setText("积分：" + GlobalConfig::convertToString(sys::Value(goods.point())));
    // An empty text leaves the title the button already has, at first the one set in build.
    if (!model_->ad_content().empty()) {
        buyButton_->setTitle(model_->ad_content(), sys::ControlState::Normal);
        buyButton_->setTitle(model_->ad_content(), sys::ControlState::Highlighted);
    }
    // Off the shelf gives grey and the sold-out picture; on sale without a usable link gives grey
    // alone; otherwise the button is pink. Grey is only a colour: a tap still runs onClickBuy,
    // which leaves the outcome to TaokeManager.
    const bool hasLink = TaokeManager::hasPurchaseLink(goods);
    const bool offShelf = goods.soldType() == GoodsItem::kOffShelf;
    if (offShelf || !hasLink) {
        buyButton_->setBackgroundColor(goods_palette::kDisabledGrey);
        soldOutIV_->setHidden(!offShelf);
    } else {
        buyButton_->setBackgroundColor(goods_palette::kPink);
    }
    refreshFavButton();
    // Emptied first because sizeAdvice may give nothing, and a hint from an earlier refresh would
    // then stay.
    sizeLabel_->setAttributedText(std::nullopt);
    sizeLabel_->setText("");
    if (const auto advice = GoodsDetailText::sizeAdvice(model_->adjustSize(), model_->sizeMsg())) {
        sizeLabel_->setAttributedText(*advice);
    }
}

void GoodsDetailVC::refreshFavButton() {
    // refreshView calls this for every user, also those without the button.
    if (!favButton_) return;
    const auto image = sys::Image::named(model_ && model_->isFav() ? "fav_black_h" : "fav_black");
    // The same image for both states, so pressing the button does not swap the picture.
    favButton_->setImage(image, sys::ControlState::Normal);
    favButton_->setImage(image, sys::ControlState::Highlighted);
}

void GoodsDetailVC::onClickFav() {
    if (!model_ || !model_->goods()) return;
    startloading();
    // The shared pointer keeps the goods for the callback, which needs its id even after the
    // screen and its model are gone.
    const auto goods = model_->goods();
    // Fixed at the tap, so request, notification, message and new state all follow the same
    // direction whatever happens to the model meanwhile.
    const bool deleting = model_->isFav();
    const ReplyScope scope(this);
    // What the service said is hers whether or not she is still on this screen: the toast and
    // the HUD go on the window and take themselves away. The engine hands the answer over only
    // while the session that asked stands, so after a logout or another sign-in nothing shows.
    auto done = [scope, goods, deleting](bool success, const std::optional<sys::Error>& error) {
        const auto self = scope.owner();
        if (self) self->endLoading();
        // A refusal changes nothing in the model, so heart and count stay as they were.
        if (!success) {
            GlobalConfig::showAlertViewWithMessage(error ? error->domain : "", 0);
            return;
        }
        // The collection changed on the service: the lists that show it hear of it whether or
        // not this screen is still there.
        sys::NotificationCenter::defaultCenter().post(
            deleting ? NOTI_GOODS_COLLECTION_DELETE : NOTI_GOODS_COLLECTION_ADD, nullptr,
            gidStatistics(goods->gid()));
        LoadingHud::showSuccess(deleting ? "取消收藏成功" : "成功收藏到我的收藏夹", nullptr);
        // What follows updates only this screen's model and button; the notification and the
        // message had to come before it.
        if (!self) return;
        self->model_->setIsFav(!deleting);
        // Removing lowers only a count above 0: 5 becomes 4, 0 stays 0. Adding treats a negative
        // count as 0, so -3 becomes 1.
        const std::int64_t count = sys::TextNumbers::integerValue(goods->favCount());
        if (deleting && count > 0) goods->setFavCount(std::to_string(count - 1));
        if (!deleting) goods->setFavCount(std::to_string(std::max<std::int64_t>(count, 0) + 1));
        self->refreshFavButton();
    };
    if (deleting) {
        RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(goods->gid(),
                                                                                 done);
    } else {
        RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(goods->gid(), "", "",
                                                                              "", done);
    }
}

void GoodsDetailVC::onClickShare() {
    // While the panel is up a further tap neither opens it again nor counts as another share
    // click.
    if (sharePanel() && sharePanel()->superview()) return;
    QYStatisticManager::requestToSubmitStatisticDataWithPath("product_share_click",
                                                             gidStatistics(gid_));
    const std::weak_ptr<GoodsDetailVC> weakSelf = sys::sharedFrom(this);
    // The panel can be opened before the goods is loaded, so goods and picture are read when a
    // choice is made, not when the panel opens.
    GoodsShare::openPanel(sharePanel(), view(), [weakSelf](std::int64_t tag) {
        const auto self = weakSelf.lock();
        if (!self || !self->model_ || !self->model_->goods()) return;
        // Copied so that the success statistic can be sent without the screen.
        const std::string gid = self->gid_;
        GoodsShare::shareGoods(tag, *self->model_->goods(), self->photoIV_->image(), [gid] {
            QYStatisticManager::requestToSubmitStatisticDataWithPath("product_share_success",
                                                                     gidStatistics(gid));
        });
    });
}

void GoodsDetailVC::onClickBuy() {
    if (!model_ || !model_->goods()) return;
    const GoodsItem& goods = *model_->goods();
    auto record = std::make_shared<TJGoodsItem>();
    // A model without a user gives a record with an empty user id.
    record->setUserID(model_->user() ? model_->user()->userID() : std::string());
    record->setGid(goods.gid());
    record->setSource(std::string(kSource));
    // Keeping the returned manager in a field holds it for the life of the screen, or until the
    // next purchase tap replaces it.
    tkmanager_ = TaokeManager::buyGoods(goods, record, sys::sharedFrom(this), false);
}

void GoodsDetailVC::imageviewTap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    // Counted at most once per run of the app and only for gender 1. A tap by anyone else leaves
    // the count at 0, so a man who signs in later in the same run is still counted.
    if (pictureTapCount() == 0 && UserCenter::currentUserGender() == kSingleDetailMan) {
        TavikManager::addEventWithID("sp_7");
        pictureTapCount() = 1;
    }
    QYImageTextView::showForGoods(navigationController(), gid_);
}
