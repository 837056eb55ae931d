/*
 * Draws one feed row, a user with pictures of their scenes, and handles its taps. The build
 * function lays out an empty cell, and onReloadData then fills it for each item it is given,
 * through refresh methods that read the data from row(). The comment or recording, the like count
 * and the heart belong to the first scene alone. Scenes are shared objects: a like writes its
 * progress and result into the scene, and cells redraw from there. A reply may come after the cell
 * was reused or destroyed, so callbacks hold it weakly and look again at what it shows.
 */
#include "feeds/SceneListCell.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "feeds/SceneListModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "summon/voice/RecordPlayCircleView.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"

TN_REGISTER_TABLE_CELL(SceneListCell, TNTableViewCell);

namespace {

constexpr double kRowAvatarSide = 44;
constexpr double kRowMargin = 12;
constexpr double kRowPicturesTop = 76;
constexpr double kRowBigPicture = 146;
// Two small pictures and the gap add up to the large one, 71 + 4 + 71 = 146, so these three sizes
// must change together.
constexpr double kRowSmallPicture = 71;
constexpr double kRowPictureGap = 4;
// Comes to 76 + 146 + 12 = 234, the top from which the recording, comment, heart and count are
// placed.
constexpr double kRowCommentTop = kRowPicturesTop + kRowBigPicture + 12;
const sys::Color kRowGrey = sys::Color::white(0.45);

std::shared_ptr<sys::Label> addRowLabel(sys::View& parent, sys::Rect frame, double fontSize,
                                        sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

// The first picture is large on the left; the other four stand two by two beside it.
sys::Rect pictureFrame(std::size_t index) {
    if (index == 0) return {kRowMargin, 0, kRowBigPicture, kRowBigPicture};
    const double column = static_cast<double>((index - 1) % 2);
    const double line = static_cast<double>((index - 1) / 2);
    return {
        kRowMargin + kRowBigPicture + kRowPictureGap + column * (kRowSmallPicture + kRowPictureGap),
        line * (kRowSmallPicture + kRowPictureGap), kRowSmallPicture, kRowSmallPicture};
}

}  // namespace

// The comma expression drops the result of the registration and yields true; the constant exists
// so that the builder is registered during static initialisation.
const bool SceneListCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

std::vector<sys::ViewPtr> SceneListCell::build(sys::Object*) {
    auto cell = std::make_shared<SceneListCell>();
    cell->setFrame({0, 0, kDefaultWidth, kRowHeight});
    const auto& content = cell->contentView();
    const double width = kDefaultWidth;

    auto avatar =
        std::make_shared<sys::ImageView>(sys::Rect{kRowMargin, 14, kRowAvatarSide, kRowAvatarSide});
    avatar->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Image views in UIKit ignore touches by default, so the tap recogniser added below depends on
    // this.
    avatar->setUserInteractionEnabled(true);
    content->addSubview(avatar);
    cell->avatarIV_ = avatar;
    // The closures below are held by views inside the cell. A strong pointer in them would make
    // the cell keep itself alive.
    const std::weak_ptr<SceneListCell> weakCell = cell;
    avatar->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakCell](sys::GestureRecognizer&) {
            if (const auto self = weakCell.lock()) self->headerIconClick();
        }));

    cell->nickNameLabel_ = addRowLabel(*content, {66, 14, 150, 20}, 15, sys::Color::black());
    // Placed from the right edge; the flexible left margin keeps that distance when the cell is
    // wider than kDefaultWidth.
    auto level = std::make_shared<sys::ImageView>(sys::Rect{width - 52, 16, 40, 16});
    level->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    content->addSubview(level);
    cell->levelIV_ = level;
    auto sign = addRowLabel(*content, {66, 36, width - 78, 16}, 12, kRowGrey);
    sign->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    cell->signLabel_ = sign;
    auto tags = std::make_shared<sys::View>(sys::Rect{66, 55, width - 78, 14});
    tags->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(tags);
    cell->tagsView_ = tags;

    auto scene = std::make_shared<sys::View>(sys::Rect{0, kRowPicturesTop, width, kRowBigPicture});
    content->addSubview(scene);
    cell->sceneView_ = scene;
    for (std::size_t i = 0; i < kPictureCount; ++i) {
        auto picture = std::make_shared<sys::ImageView>(pictureFrame(i));
        picture->setContentMode(sys::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setBackgroundColor(sys::Color::white(0.95));
        scene->addSubview(picture);
        cell->goodsIV_[i] = picture;
    }
    // One recogniser serves all the pictures. The point is taken in the scene view's coordinates,
    // the same ones pictureFrame uses, so onClickedScene can compare it with the picture frames
    // directly.
    scene->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakCell](sys::GestureRecognizer& tap) {
            const auto self = weakCell.lock();
            if (!self || tap.state() != sys::GestureRecognizerState::Ended) return;
            self->onClickedScene(tap.locationInView(self->sceneView().get()));
        }));

    // Shares its top left corner with the comment label below; refreshBottomContent shows at most
    // one of the two.
    auto record = std::make_shared<sys::View>(sys::Rect{kRowMargin, kRowCommentTop, 56, 56});
    content->addSubview(record);
    cell->recordDisplayView_ = record;
    cell->recordView_ = std::make_shared<RecordPlayCircleView>(record->bounds());
    cell->recordView_->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    // Half of the 56 point side, which makes the view a circle.
    cell->recordView_->layer().cornerRadius = 28;
    record->addSubview(cell->recordView_);

    // Ends at 12 + width - 110 = width - 98, leaving 14 points before the heart at width - 84.
    auto comment = addRowLabel(*content, {kRowMargin, kRowCommentTop, width - 110, 60}, 14,
                               sys::Color::white(0.2));
    comment->setNumberOfLines(3);
    comment->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    cell->contentLabel_ = comment;

    auto fav = std::make_shared<sys::Button>(sys::Rect{width - 84, kRowCommentTop + 14, 32, 32});
    fav->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    fav->addTarget(weakCell, sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto self = weakCell.lock()) self->onClickFav();
    });
    content->addSubview(fav);
    cell->favButton_ = fav;
    // Centred on the same line as the heart: 234 + 20 + 10 and 234 + 14 + 16 are both 264.
    auto count = addRowLabel(*content, {width - 50, kRowCommentTop + 20, 40, 20}, 13, kRowGrey);
    count->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    cell->favCount_ = count;

    auto band = std::make_shared<sys::View>(sys::Rect{0, kRowHeight - 8, width, 8});
    band->setBackgroundColor(sys::Color::white(0.94));
    band->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(band);
    return {cell};
}

// Every row has the same height whatever its item holds, which is why the comment is limited to
// three lines.
std::optional<double> SceneListCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kRowHeight;
}

// Null when the cell has no item or one of another type; the tap handlers check for this before
// using it.
std::shared_ptr<SceneListModelItem> SceneListCell::row() const {
    return std::dynamic_pointer_cast<SceneListModelItem>(modelItem());
}

// The refresh methods called from here use row() without a null check and ignore the argument, so
// modelItem() must already be this item when the call comes.
void SceneListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto row = std::dynamic_pointer_cast<SceneListModelItem>(item);
    if (!row) return;
    const UserInfo& user = *row->user();
    if (const auto avatar = avatarIV()) {
        avatar->layer().cornerRadius = avatar->frame().size.width / 2;
        avatar->setClipsToBounds(true);
        sys::setImageWithURL(avatar, imageUrlAdjustWithType(user.avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    if (const auto level = levelIV_.lock()) {
        // This load has no placeholder, so the old image is cleared first; otherwise a reused cell
        // could show the former user's level while the new one loads.
        level->setImage(nullptr);
        sys::setImageWithURL(level, user.levelImage(), nullptr);
    }
    if (const auto nickname = nickNameLabel()) nickname->setText(user.nickName());
    if (const auto sign = signLabel()) {
        sign->setText(user.signature().empty() ? "" : "签名：" + user.signature());
    }
    refreshGoodsIV();
    refreshFavStatus();
    setupStarView();
    refreshBottomContent();
}

void SceneListCell::setupStarView() {
    const auto tags = tagsView();
    if (!tags) return;
    // Walks a copy, because removing a subview changes the list being iterated.
    for (const auto& subview : std::vector<sys::ViewPtr>(tags->subviews())) {
        subview->removeFromSuperview();
    }
    const sys::Value& texts = row()->user()->tags();
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < texts.count(); ++i) {
        const sys::Value& tag = texts.at(static_cast<std::int64_t>(i));
        // Entries that are not strings are skipped; if none remain, the tag area stays empty.
        if (tag.isString()) contents.push_back(tag.asString());
    }
    if (contents.empty()) return;
    auto model = std::make_shared<StarModel>();
    model->opaque = 0.7;
    model->height = 12;
    model->fontSize = 10;
    model->interItemSpace = 2;
    tags->addSubview(std::make_shared<StarView>(tags->bounds(), std::move(contents), model));
}

// Pictures past the row's scenes are emptied, so a reused row never shows another goddess's.
void SceneListCell::refreshGoodsIV() {
    const auto& scenes = row()->goodsArray();
    for (std::size_t i = 0; i < kPictureCount; ++i) {
        const auto picture = goodsIV(i);
        if (!picture) continue;
        if (i >= scenes.size()) {
            // Without the cancel, a load begun for the former row could finish later and fill the
            // picture just emptied.
            sys::cancelCurrentImageLoad(*picture);
            picture->setImage(nullptr);
            continue;
        }
        sys::setShowActivityIndicatorView(picture, true);
        sys::setImageWithURL(picture, scenes[i]->goods()->img(),
                             sys::Image::named("placeHolder_image_01"));
    }
}

// The first scene decides what stands here: its recording if it has one, otherwise its text, and
// neither when the row has no scenes. Each branch also sets the player's path, so that a reused
// cell does not keep the former row's recording.
void SceneListCell::refreshBottomContent() {
    const auto& scenes = row()->goodsArray();
    const auto comment = contentLabel();
    const auto record = recordDisplayView();
    if (!comment || !record) return;
    if (scenes.empty()) {
        comment->setText("");
        comment->setHidden(true);
        record->setHidden(true);
        recordView_->setFilepath("");
        return;
    }
    const auto& first = *scenes.front();
    if (first.hasVoice()) {
        recordView_->setFilepath(first.voiceUrl());
        comment->setHidden(true);
        record->setHidden(false);
    } else {
        recordView_->setFilepath("");
        comment->setText(first.describeContent());
        comment->setHidden(false);
        record->setHidden(true);
    }
}

void SceneListCell::refreshFavStatus() {
    const auto& scenes = row()->goodsArray();
    const auto count = favCount();
    const auto button = favButton();
    if (!count || !button) return;
    button->setHidden(scenes.empty());
    if (scenes.empty()) {
        count->setText("");
        return;
    }
    const auto& first = *scenes.front();
    // The button stays disabled while a request for this scene is under way, even if the cell was
    // reused or reloaded in between.
    button->setEnabled(!first.isFavChanging());
    count->setText(first.goods()->favCount());
    const auto image = sys::Image::named(first.isFav() ? "icon_fav_white_h" : "icon_fav_white");
    button->setImage(image, sys::ControlState::Normal);
    // Both states get the same image, so a press does not bring back the heart from an earlier
    // state.
    button->setImage(image, sys::ControlState::Highlighted);
}

// Climbs the superviews to the nearest table; null when the cell is not inside one.
std::shared_ptr<sys::TableView> SceneListCell::enclosingTable() const {
    for (auto view = superview(); view; view = view->superview()) {
        if (auto table = std::dynamic_pointer_cast<sys::TableView>(view)) return table;
    }
    return nullptr;
}

void SceneListCell::onClickedScene(sys::Point point) {
    const auto item = row();
    if (!item) return;
    const auto& scenes = item->goodsArray();
    // Both limits matter: a picture without a scene does not react. Neither does a gap, for
    // example x = 160, between the large picture's end at 158 and the small ones' start at 162.
    for (std::size_t i = 0; i < kPictureCount && i < scenes.size(); ++i) {
        const auto picture = goodsIV(i);
        if (!picture || !picture->frame().contains(point)) continue;
        const std::string& sid = scenes[i]->sid();
        // The viewer's gender picks the page for the same sid; values other than 1 and 0 open
        // nothing.
        switch (UserCenter::currentUserGender()) {
            case 1: {
                auto detail = sys::ViewController::make<GoodsDetailOfSceneVC>();
                detail->setSid(sid);
                detail->setShowAllScene(true);
                AppDelegate::pushOnRootNavigator(detail);
                break;
            }
            case 0: {
                auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
                detail->setSid(sid);
                AppDelegate::pushOnRootNavigator(detail);
                break;
            }
            default:
                break;
        }
        return;
    }
}

void SceneListCell::headerIconClick() {
    const auto item = row();
    if (!item) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(item->user()->userID());
    AppDelegate::pushOnRootNavigator(profile);
}

// The direction is the scene's state at the tap, and a scene takes one like or unlike at a
// time, whichever cell shows it: a second tap cannot count the like twice. The outcome belongs
// to the scene that was tapped; the row then redraws from whatever it shows now.
void SceneListCell::onClickFav() {
    const auto item = row();
    if (!item || item->goodsArray().empty()) return;
    // A shared pointer of its own, captured by the callback, keeps the scene alive until the reply
    // even if the row drops it.
    const auto scene = item->goodsArray().front();
    if (scene->isFavChanging()) return;
    const bool unlike = scene->isFav();
    scene->setFavChanging(true);
    // Runs after the flag is set, so the redraw disables the button at once.
    refreshFavStatus();
    const std::weak_ptr<SceneListCell> weakSelf =
        std::static_pointer_cast<SceneListCell>(shared_from_this());
    // Looked up now, because by the time of the reply the cell may have left the table.
    const std::weak_ptr<sys::TableView> weakTable = enclosingTable();
    auto done = [weakSelf, weakTable, scene, unlike](bool success,
                                                     std::optional<sys::Error> error) {
        // Cleared on success and failure alike, and before the redraws below, which would
        // otherwise leave the button disabled.
        scene->setFavChanging(false);
        if (success) {
            const std::int64_t n = sys::TextNumbers::integerValue(scene->goods()->favCount());
            if (unlike) {
                // The count never goes below zero: unliking turns "7" into "6" but leaves "0"
                // alone. Liking counts up from at least zero, so "-3" becomes "1".
                if (n > 0) scene->goods()->setFavCount(std::to_string(n - 1));
            } else {
                scene->goods()->setFavCount(std::to_string(std::max<std::int64_t>(n, 0) + 1));
            }
            scene->setIsFav(!unlike);
        } else {
            GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
        }
        // The rows that show the scene now, in whichever cell.
        if (const auto self = weakSelf.lock(); self && self->row()) self->refreshFavStatus();
        if (const auto table = weakTable.lock()) {
            for (const auto& shown : table->visibleCells()) {
                const auto cell = std::dynamic_pointer_cast<SceneListCell>(shown);
                const auto item = cell ? cell->row() : nullptr;
                // Compares the scene object itself, not its sid, so only rows sharing this very
                // object are redrawn.
                if (item && !item->goodsArray().empty() && item->goodsArray().front() == scene)
                    cell->refreshFavStatus();
            }
        }
    };
    // Uses the direction fixed at the tap. Removal needs only the goods id, while adding also
    // passes the row's user and the scene's sid.
    if (unlike) {
        RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
            scene->goods()->gid(), std::move(done));
    } else {
        RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
            GlobalConfig::convertToString(sys::Value(scene->goods()->gid())),
            item->user()->userID(), "1", scene->sid(), std::move(done));
    }
}
