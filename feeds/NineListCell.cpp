/*
 * Builds, measures and fills the feed row of a nine-cell post, and carries its taps on to other
 * pages and to sharing. A builder registered under the nib name makes the views once; measuring
 * and filling then both go through the same title layout, which pushes the grid and the bottom
 * strip down. Click handlers look up the post at the moment of the tap, while share callbacks
 * carry copies of its id and texts, since the row may be reused before they run. Sharing starts
 * with a request for the share texts, and the points in the reply decide which of two panels opens
 * and how the share is reported.
 */
#include "feeds/NineListCell.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/NineCellModel.h"
#include "feeds/NineCellPubVC.h"
#include "feeds/NineCellView.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfNineCellVC.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/Window.h"
#include "rewards/CoinAnimationView.h"
#include "rewards/SVShare.h"
#include "rewards/ShareModel.h"
#include "rewards/ShareOfPointView.h"
#include "rewards/ShareView.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYAvatarsView.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"

TN_REGISTER_TABLE_CELL(NineListCell, TNTableViewCell);

namespace {

// Gender 0 is offered points and the red-packet text, while gender 1 gets the plain share button
// and another goods page.
constexpr std::int64_t kGoddessGender = 0;
constexpr double kNineMargin = 12;
// Clears the tags, which end at 54 + 14 = 68, by 8 points.
constexpr double kNineTitleTop = 76;
constexpr double kNineTitleFont = 14;
// Holds the lowest label of the strip, which ends at 38 + 16 = 54.
constexpr double kNineBottomHeight = 60;
// Room kept right of the title: the edit button's for the author, a margin for others.
constexpr double kNineTitleRoomForEdit = 45;
constexpr double kNineTitleRoom = 10;
constexpr double kShareButtonWidth = 100;
constexpr double kShareArrowSide = 12;
constexpr double kShareArrowGap = 2;
const sys::Color kNineAccent = sys::Color::rgb255(255, 100, 165);
const sys::Color kNineGrey = sys::Color::white(0.45);

// The parent keeps the label alive; callers store the result in weak fields.
std::shared_ptr<sys::Label> addNineLabel(sys::View& parent, sys::Rect frame, double size,
                                         sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(size));
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

// The text in `size` points with the first occurrence of `number` in the accent colour.
sys::AttributedString highlighted(const std::string& text, const std::string& number, double size) {
    // find counts bytes, but the colour range counts UTF-16 units, so both ends are converted. In
    // "共有12位" the number starts at byte 6, after two characters of three bytes each, which becomes
    // position 2 with length 2. An empty number would be found at 0, so it is ruled out and the
    // text stays in one colour.
    sys::AttributedString attributed(text, sys::Font::system(size));
    if (const auto at = text.find(number); at != std::string::npos && !number.empty()) {
        attributed.setColor(kNineAccent, {sys::TextRange::utf16Length(text.substr(0, at)),
                                          sys::TextRange::utf16Length(number)});
    }
    return attributed;
}

// The pattern must contain %@: without it find gives npos and replace throws. Only the first
// placeholder is filled, so "前%@人" with "5" becomes "前5人".
std::string withNumber(const std::string& pattern, const std::string& number) {
    std::string text = pattern;
    text.replace(text.find("%@"), 2, number);
    return text;
}

}  // namespace

// Registers the builder during static initialisation, before a row can be loaded by name. The
// comma operator makes the flag true whatever the registration returns.
const bool NineListCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

// Stands in for a nib file, and the row is the first and only object returned, which is what
// cellHeight takes with at(0). Parent views own the subviews and the row refers to most of them
// weakly; just the goods grid and the avatars view are also held strongly. The handlers capture
// the row weakly, because a strong capture in its own buttons would form a cycle and keep it alive
// for ever.
std::vector<sys::ViewPtr> NineListCell::build(sys::Object*) {
    auto cell = std::make_shared<NineListCell>();
    const double width = kDefaultWidth;
    cell->setFrame({0, 0, width, 500});
    const auto& content = cell->contentView();
    const std::weak_ptr<NineListCell> weakCell = cell;

    auto avatar = std::make_shared<sys::ImageView>(sys::Rect{kNineMargin, 12, 44, 44});
    // Half of the 44-point side, which together with clipping makes the picture a circle.
    avatar->layer().cornerRadius = 22;
    avatar->setClipsToBounds(true);
    // UIKit image views ignore touches by default, and the tap recognizer would then never fire.
    avatar->setUserInteractionEnabled(true);
    avatar->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakCell](sys::GestureRecognizer&) {
            if (const auto self = weakCell.lock()) self->headerIconClick();
        }));
    content->addSubview(avatar);
    cell->avatarIV_ = avatar;
    cell->nicknameLabel_ = addNineLabel(*content, {64, 12, 150, 20}, 15, sys::Color::black());
    auto level = std::make_shared<sys::ImageView>(sys::Rect{width - 52, 14, 40, 16});
    content->addSubview(level);
    cell->levelIV_ = level;
    cell->signLabel_ = addNineLabel(*content, {64, 34, width - 76, 16}, 12, kNineGrey);
    auto tags = std::make_shared<sys::View>(sys::Rect{64, 54, width - 76, 14});
    content->addSubview(tags);
    cell->tagsView_ = tags;

    auto title = addNineLabel(*content, {kNineMargin, kNineTitleTop, width - 2 * kNineMargin, 20},
                              kNineTitleFont, sys::Color::white(0.15));
    title->setNumberOfLines(0);
    cell->titleLabel_ = title;
    auto edit = std::make_shared<sys::Button>(sys::Rect{width - 46, kNineTitleTop - 4, 40, 26});
    edit->setTitle(std::string("编辑"));
    edit->setTitleColor(kNineAccent);
    edit->titleLabel()->setFont(sys::Font::system(13));
    edit->addTarget(weakCell, sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto self = weakCell.lock()) self->onClickedEdit();
    });
    content->addSubview(edit);
    cell->editButton_ = edit;

    // The y of 0 is a placeholder, here and for the bottom strip below: layoutForTitle sets both
    // once the height of the title is known.
    auto grid =
        std::make_shared<sys::View>(sys::Rect{(width - kGridSide) / 2, 0, kGridSide, kGridSide});
    content->addSubview(grid);
    cell->nineCellDisplayView_ = grid;
    NineCellLayoutModel layout;
    // Three cells of 105 fill the 315 points of kGridSide, so the goods touch without gaps.
    layout.size = {105, 105};
    cell->nineView_ = sys::View::make<NineCellView>(grid->bounds(), layout);
    // Makes the row the receiver of goods taps, which arrive in goodsViewSelected.
    cell->nineView_->setDelegate(std::static_pointer_cast<NineListCell>(cell));
    grid->addSubview(cell->nineView_);

    auto bottom = std::make_shared<sys::View>(sys::Rect{0, 0, width, kNineBottomHeight});
    content->addSubview(bottom);
    cell->bottomView_ = bottom;
    auto avatars = std::make_shared<sys::View>(sys::Rect{kNineMargin, 6, 130, 26});
    bottom->addSubview(avatars);
    cell->avatarsDisplayView_ = avatars;
    cell->avatarsView_ =
        std::make_shared<QYAvatarsView>(avatars->bounds(), sys::EdgeInsets{}, 5, 0);
    avatars->addSubview(cell->avatarsView_);
    auto count = addNineLabel(*bottom, {148, 4, 58, 30}, 8, kNineGrey);
    // The count text carries a line break of its own, so it needs two lines.
    count->setNumberOfLines(2);
    cell->countLabel_ = count;
    auto share = std::make_shared<sys::Button>(
        sys::Rect{width - kNineMargin - kShareButtonWidth, 4, kShareButtonWidth, 30});
    share->layer().borderWidth = 1;
    share->layer().borderColor = kNineAccent;
    share->layer().cornerRadius = 15;
    share->addTarget(weakCell, sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto self = weakCell.lock()) self->onClickedShare();
    });
    bottom->addSubview(share);
    auto point = addNineLabel(*share, {4, 5, 30, 20}, 12, kNineAccent);
    point->setTextAlignment(sys::TextAlignment::Right);
    cell->pointLabel_ = point;
    // Starts in the middle of the pill, at (100 - 12) / 2 = 44. placeShareArrow moves it whenever
    // the share texts change.
    auto arrow = std::make_shared<sys::ImageView>(
        sys::Rect{(kShareButtonWidth - kShareArrowSide) / 2, 9, kShareArrowSide, kShareArrowSide});
    arrow->setImage(sys::Image::named("icon_share_arrow"));
    share->addSubview(arrow);
    cell->shareArrowIV_ = arrow;
    auto shareText =
        addNineLabel(*share, {arrow->frame().maxX() + kShareArrowGap, 5, 48, 20}, 12, kNineAccent);
    cell->shareTextLabel_ = shareText;
    cell->bagAlertLabel_ = addNineLabel(*bottom, {kNineMargin, 38, width - 24, 16}, 12, kNineGrey);
    return {cell};
}

// Measures with a throwaway label that must keep the font and the unlimited lines of the real
// title, or the grid would overlap the text or leave a gap. The floor of 20 keeps an empty or very
// short text at the height the title is built with.
double NineListCell::titleHeight(const std::string& text, double width) {
    sys::Label sizing(sys::Rect{0, 0, width, 0});
    sizing.setFont(sys::Font::system(kNineTitleFont));
    sizing.setNumberOfLines(0);
    sizing.setText(text);
    return std::max(20.0, sizing.sizeThatFits({width, 1000}).height);
}

std::optional<double> NineListCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                               std::int64_t) {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(item);
    if (!entry || !entry->nineItem()) return 0;
    // One row kept for measuring (views live on the main thread, like this call).
    static const auto sizing =
        std::dynamic_pointer_cast<NineListCell>(sys::Nib::loadNibNamed(kNibName).at(0));
    sizing->cellHeightWithModel(entry);
    double content = 0;
    // The lowest edge among the direct children decides, which is that of the bottom strip. With a
    // one-line title of 20 the grid starts at 76 + 20 + 8 = 104, the strip at 104 + 315 = 419, and
    // it ends at 479, so the row gets 480 with the extra point.
    for (const auto& part : sizing->contentView()->subviews()) {
        content = std::max(content, part->frame().maxY());
    }
    return content + 1;
}

// Leaves out the other setup steps on purpose of speed and side effects: none of them changes the
// height, and setupAvatarView would start image loads for a row nobody sees.
void NineListCell::cellHeightWithModel(const std::shared_ptr<TNModelItem>& item) {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(item);
    if (entry && entry->nineItem()) layoutForTitle(*entry->nineItem());
}

// Reads the row's current entry at each call, so a tap acts on the post shown now. Null when the
// entry is of another kind or has no post; the handlers return on that.
std::shared_ptr<NineCellModel> NineListCell::post() const {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(modelItem());
    return entry ? entry->nineItem() : nullptr;
}

void NineListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(item);
    // An entry without a post leaves the views untouched; cellHeight gives such a row no height.
    if (!entry || !entry->nineItem()) return;
    const NineCellModel& nine = *entry->nineItem();
    layoutForTitle(nine);
    refreshShareView(nine);
    setupTextInfo(nine);
    setupStarView(nine);
    // Passes the whole list even when it is short, because the grid empties the cells past its
    // end.
    nineView_->setGoodsArray(nine.goodsArray());
    setupAvatarView(nine);
}

// The author keeps room beside the title for the edit button; the grid and the bottom follow
// the title's height.
void NineListCell::layoutForTitle(const NineCellModel& nine) {
    const auto title = titleLabel();
    const auto edit = editButton();
    const auto grid = nineCellDisplayView_.lock();
    const auto bottom = bottomView_.lock();
    // The subviews are held weakly, and a partial layout would leave the parts at positions that
    // don't match, so it is all four or nothing.
    if (!title || !edit || !grid || !bottom) return;
    // The post must have a user, which is read here without a check. The comparison runs on every
    // reload, because a reused row may go from the user's own post to someone else's.
    const bool author = UserCenter::currentUserID() == nine.user()->userID();
    edit->setHidden(!author);
    // For the author the title ends at 12 + width - 24 - 45 = width - 57, which leaves 11 points
    // before the edit button at width - 46. For others it runs on to width - 22.
    const double width =
        bounds().size.width - 2 * kNineMargin - (author ? kNineTitleRoomForEdit : kNineTitleRoom);
    const double height = titleHeight(nine.content(), width);
    title->setFrame({kNineMargin, kNineTitleTop, width, height});
    title->setText(GlobalConfig::convertToString(sys::Value(nine.content())));
    // Just the y changes; the side and the centred x set by build stay as they are.
    sys::Rect gridFrame = grid->frame();
    gridFrame.origin.y = kNineTitleTop + height + 8;
    grid->setFrame(gridFrame);
    sys::Rect bottomFrame = bottom->frame();
    bottomFrame.origin.y = gridFrame.origin.y + gridFrame.size.height;
    bottom->setFrame(bottomFrame);
}

void NineListCell::refreshShareView(const NineCellModel& nine) {
    const auto point = pointLabel();
    const auto text = shareTextLabel();
    if (!point || !text) return;
    const std::int64_t gender = UserCenter::currentUserGender();
    // Without points to earn, the label must be cleared as well, since a reused row may still hold
    // "+5" from another post. Gender 1 gets this plain form even when the post carries points.
    if (gender == 1 || sys::TextNumbers::integerValue(nine.point()) < 1) {
        point->setText("");
        text->setText("分享");
        placeShareArrow(false);
    } else if (gender == 0) {
        // A post with "5" points reads "+5", the arrow, then the text, set as one line by
        // placeShareArrow.
        point->setText("+" + nine.point());
        text->setText("分享赚分");
        placeShareArrow(true);
    }
}

// The work is posted, not done at once, and reads the labels when it runs, so the widths it
// measures belong to the texts set by then. The weak pointer lets the row go away in the meantime.
// Taking it needs a row owned by a shared_ptr, as the ones from build are.
void NineListCell::placeShareArrow(bool forPoints) {
    const std::weak_ptr<NineListCell> weakSelf =
        std::static_pointer_cast<NineListCell>(shared_from_this());
    postInSession([weakSelf, forPoints] {
        const auto self = weakSelf.lock();
        if (!self) return;
        const auto arrow = self->shareArrowIV();
        const auto point = self->pointLabel();
        const auto text = self->shareTextLabel();
        const auto button = arrow ? arrow->superview() : nullptr;
        if (!button || !point || !text) return;
        sys::Rect frame = arrow->frame();
        sys::Rect textFrame = text->frame();
        if (forPoints) {
            // The points, the arrow and the text as one line in the middle of the pill, clear
            // of its round ends.
            sys::Rect pointFrame = point->frame();
            // Both labels shrink to their text first, since centring needs the true width of the
            // line. With points 20 wide and a text of 48, the line is 20 + 2 + 12 + 2 + 48 = 84
            // and starts at (100 - 84) / 2 = 8. The arrow then stands at 30 and the text at 44,
            // ending at 92, again 8 from the edge.
            pointFrame.size.width = point->sizeThatFits(pointFrame.size).width;
            textFrame.size.width = text->sizeThatFits(textFrame.size).width;
            const double line = pointFrame.width() + kShareArrowGap + frame.width() +
                                kShareArrowGap + textFrame.width();
            pointFrame.origin.x = (button->bounds().width() - line) / 2;
            point->setFrame(pointFrame);
            frame.origin.x = pointFrame.maxX() + kShareArrowGap;
        } else {
            // Here the arrow alone is centred, at 44, and the text follows it from 58.
            frame.origin.x = (button->bounds().size.width - frame.size.width) / 2;
        }
        arrow->setFrame(frame);
        // Shared by both cases, and must come after the arrow has its final x.
        textFrame.origin.x = frame.maxX() + kShareArrowGap;
        text->setFrame(textFrame);
    });
}

// The sharer count and the red-packet offer exclude each other, and the count goes first. With num
// "12" the count label reads "共有12位女神" and the offer is cleared; with num "0", bagNum "5" and
// gender 0 the offer reads "女神设定前5人分享有彩头" and the count is cleared. Each branch writes both
// labels, or a reused row would show the text of its previous post.
void NineListCell::setupTextInfo(const NineCellModel& nine) {
    const UserInfo& goddess = *nine.user();
    if (const auto nickname = nicknameLabel()) nickname->setText(goddess.nickName());
    const auto count = countLabel();
    const auto bag = bagAlertLabel();
    if (count && bag) {
        if (sys::TextNumbers::integerValue(nine.num()) > 0) {
            count->setAttributedText(
                highlighted(withNumber("共有%@位女神\n参加分享返积分", nine.num()), nine.num(), 8));
            bag->setText("");
        } else {
            count->setText("");
            // Users of another gender see no offer, even when the post has one.
            const bool offered = !nine.bagNum().empty() &&
                                 sys::TextNumbers::integerValue(nine.bagNum()) > 0 &&
                                 UserCenter::currentUserGender() == 0;
            if (offered) {
                bag->setAttributedText(highlighted(
                    withNumber("女神设定前%@人分享有彩头", nine.bagNum()), nine.bagNum(), 12));
            } else {
                bag->setText("");
            }
        }
    }
    if (const auto sign = signLabel()) {
        // Drops the prefix too when there is no signature, so no bare "签名：" is left.
        sign->setText(goddess.signature().empty() ? "" : "签名：" + goddess.signature());
    }
}

void NineListCell::setupStarView(const NineCellModel& nine) {
    const auto tags = tagsView();
    if (!tags) return;
    // Walks a copy of the list, because removeFromSuperview changes the original during the loop.
    for (const auto& subview : std::vector<sys::ViewPtr>(tags->subviews())) {
        subview->removeFromSuperview();
    }
    const sys::Value& texts = nine.user()->tags();
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < texts.count(); ++i) {
        const sys::Value& tag = texts.at(static_cast<std::int64_t>(i));
        // Entries that aren't strings are skipped, not converted.
        if (tag.isString()) contents.push_back(tag.asString());
    }
    // Comes after the removal, so a user without tags ends up with an empty strip, not with the
    // tags of the previous post.
    if (contents.empty()) return;
    auto model = std::make_shared<StarModel>();
    model->opaque = 0.7;
    model->height = 12;
    model->fontSize = 10;
    model->interItemSpace = 2;
    tags->addSubview(std::make_shared<StarView>(tags->bounds(), std::move(contents), model));
}

void NineListCell::setupAvatarView(const NineCellModel& nine) {
    if (const auto level = levelIV_.lock()) {
        // The level picture has no placeholder, so the old one is taken away by hand; otherwise
        // the previous user's level would stay until the new picture arrives.
        level->setImage(nullptr);
        sys::setImageWithURL(level, nine.user()->levelImage());
    }
    if (const auto avatar = avatarIV_.lock()) {
        sys::setImageWithURL(avatar, imageUrlAdjustWithType(nine.user()->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    avatarsView_->refreshViewWithUsers(nine.avatarsArray());
}

// Reached through the grid's delegate. Cells emptied by a short post have no goods and are
// ignored. Both pages get the ids of post and goods, and the gender of the current user picks
// between them.
void NineListCell::goodsViewSelected(GoodsView& view) {
    const auto nine = post();
    if (!nine || !view.goods()) return;
    if (UserCenter::currentUserGender() == 1) {
        auto detail = sys::ViewController::make<GoodsDetailOfNineCellVC>();
        detail->setFid(nine->fid());
        detail->setGid(view.goods()->gid());
        AppDelegate::pushOnRootNavigator(detail);
        return;
    }
    auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
    detail->setFid(nine->fid());
    detail->setGid(view.goods()->gid());
    AppDelegate::pushOnRootNavigator(detail);
}

void NineListCell::headerIconClick() {
    const auto nine = post();
    if (!nine) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(nine->user()->userID());
    AppDelegate::pushOnRootNavigator(profile);
}

void NineListCell::onClickedEdit() {
    const auto nine = post();
    // Checks the author again, because the button's hidden state dates from the last layout and
    // the method is public, so it can be called without the button.
    if (!nine || UserCenter::currentUserID() != nine->user()->userID()) return;
    auto editor = sys::ViewController::make<NineCellPubVC>();
    editor->setFid(nine->fid());
    AppDelegate::pushOnRootNavigator(editor);
}

void NineListCell::onClickedShare() {
    const auto nine = post();
    if (!nine) return;
    const sys::Value statistics = sys::Value::dictionary({{"fid", nine->fid()}});
    // Counts the click before the request goes out, whether or not a panel opens later.
    QYStatisticManager::requestToSubmitStatisticDataWithPath("home_share_nine_click", statistics);
    const ReplyScope<NineListCell> scope(this);
    const std::weak_ptr<NineListCell> weakSelf =
        std::static_pointer_cast<NineListCell>(shared_from_this());
    // The picture shared is that of the first goods; a post without goods shares an empty address.
    const std::string image =
        nine->goodsArray().empty() ? std::string() : nine->goodsArray().front()->img();
    // The row may show another post by the time the panel reports.
    const std::string fid = nine->fid();
    // A failed request opens no panel and shows no message, as its handler is empty.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kShareInfoPath, HttpRequestEngine::kGet, 0, statistics, shared_from_this(),
        [scope, weakSelf, image, fid](const std::shared_ptr<RequestOperation>&,
                                      const sys::Value& reply) {
            // Drops the reply when the scope has no owner any more, so no panel opens for a row
            // that is gone.
            if (!scope.owner()) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const std::string title = data.getStringForKey("share_title");
            const std::string url = data.getStringForKey("share_url");
            const std::string text = data.getStringForKey("share_msg");
            // Points in the reply, not those shown on the button, choose the panel. With "1" or
            // more the points panel opens and its success leads to reportShareForPoints; with
            // less, the ordinary panel hands the tag of the chosen button to shareWithTag. Either
            // callback does nothing if the row has gone by then.
            if (sys::TextNumbers::integerValue(data.getStringForKey("point")) >= 1) {
                ShareModel model;
                model.setTitle(title);
                model.setLinkUrl(url);
                model.setContent(text);
                model.setImageUrl(image);
                auto panel = ShareOfPointView::create(model, fid, data.getStringForKey("title"),
                                                      data.getStringForKey("msg"),
                                                      [weakSelf, fid](std::int64_t, bool success) {
                                                          const auto cell = weakSelf.lock();
                                                          if (cell && success)
                                                              cell->reportShareForPoints(fid);
                                                      });
                panel->shareViewShow(true);
                return;
            }
            auto panel = ShareView::create(
                sys::Rect{}, nullptr, [weakSelf, fid, title, url, text, image](std::int64_t tag) {
                    if (const auto cell = weakSelf.lock())
                        cell->shareWithTag(tag, fid, title, url, text, image);
                });
            panel->downloadView()->setHidden(true);
            if (UserCenter::currentUserGender() == kGoddessGender)
                panel->textIV()->setHidden(false);
            panel->shareViewShow(true, true);
        },
        [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
}

void NineListCell::reportShareForPoints(const std::string& fid) {
    // Both handlers below hold the HUD and take it away, so it goes whether the report succeeds or
    // fails.
    const auto hud = LoadingHud::showMessag("", nullptr);
    // The points are shown even when the row went (the engine keeps them from a session that
    // has ended).
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kShareReportPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"fid", fid}}),
        shared_from_this(),
        [hud, fid](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (hud) hud->removeFromSuperview();
            const std::string point = TNDataWrapper::dataWrapperWithObject(reply)
                                          .getDataWrapperForKey("data")
                                          .getStringForKey("point");
            // The coins are laid over the whole window, not the row, so they can appear even if
            // the row has left the screen.
            const auto window = sys::Application::shared().keyWindow();
            // An award needs both a point and a window to draw in; in any other case the share is
            // confirmed by the plain alert and counted as a success.
            if (sys::TextNumbers::integerValue(point) >= 1 && window) {
                auto coins = std::make_shared<CoinAnimationView>(window->bounds());
                window->addSubview(coins);
                coins->showCoinAnimationWithAwardNumber(point, "分享得分");
                return;
            }
            GlobalConfig::showAlertViewWithMessage("分享成功", 0);
            QYStatisticManager::requestToSubmitStatisticDataWithPath(
                "home_share_nine_success", sys::Value::dictionary({{"fid", fid}}));
        },
        // A failed report only takes the HUD away.
        [hud](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (hud) hud->removeFromSuperview();
        });
}

// Turns the panel's button tag into a share type and hands the texts on. The completion captures
// just the post id, so it works even after the row is gone.
void NineListCell::shareWithTag(std::int64_t tag, const std::string& fid, const std::string& title,
                                const std::string& url, const std::string& text,
                                const std::string& image) {
    const std::int64_t type = ShareView::shareTypeOfTag(tag);
    SVShare::sharedInstance().shareWithType(
        type, text, nullptr, image, url, title,
        [fid](std::int64_t, std::int64_t state, const std::string&) {
            // State 1 confirms, counts and reports the share, state 2 asks to try again, and other
            // states pass in silence.
            if (state == 1) {
                GlobalConfig::showAlertViewWithMessage("分享成功", 0);
                const sys::Value statistics = sys::Value::dictionary({{"fid", fid}});
                QYStatisticManager::requestToSubmitStatisticDataWithPath("home_share_nine_success",
                                                                         statistics);
                // Uses the same path as reportShareForPoints but with no owner and empty handlers:
                // the report is sent and its result ignored, so no award is shown here.
                HttpRequestEngine::sharedInstance().makeRequestFromUrl(
                    kShareReportPath, HttpRequestEngine::kGet, 0, statistics, nullptr,
                    [](const std::shared_ptr<RequestOperation>&, const sys::Value&) {},
                    [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
            } else if (state == 2) {
                GlobalConfig::showAlertViewWithMessage("分享失败，请重试", 0);
            }
        });
}
