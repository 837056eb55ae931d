/*
 * Draws one user of the rank list as a photo with texts, tags and a signature laid over it.
 * afterInit builds the views once, and onReloadData fills them each time the cell gets an item, so
 * it must also undo what an earlier item left behind. buildCommon, fillTags and fillSignature take
 * sizes as arguments because the large cell uses them with its own values.
 */
#include "feeds/RankCell.h"

#include "account/UserInfo.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"

SYS_REGISTER_CLASS(RankCell, TNCollectionViewCell);

RankCell::RankCell(sys::Rect frame) : TNCollectionViewCell(frame) {}

sys::Size RankCell::cellSize() {
    // Two cells fill a row: on a screen 320 wide each is 160 by 160.
    const double half = sys::Screen::main().bounds().width() / 2;
    return {half, half};
}

void RankCell::afterInit() {
    TNCollectionViewCell::afterInit();
    buildCommon(20);
    // The symbol is added after buildCommon so that it lies over the photo. In a cell 160 high it
    // covers y 138 to 148 and the moved label y 134 to 152, so both are centred on 143.
    symbolIV_ = std::make_shared<sys::ImageView>(sys::Rect{6, frame().height() - 22, 10, 10});
    symbolIV_->setImage(sys::Image::named("icon_rank_sign"));
    contentView()->addSubview(symbolIV_);
    signLabel_->setFrame({18, frame().height() - 26, frame().width() - 24, 18});
}

void RankCell::buildCommon(double nicknameHeight) {
    const double width = frame().width();
    const double height = frame().height();
    // White texts stay readable while a photo loads.
    contentView()->setBackgroundColor(sys::Color::rgb255(200, 200, 200));
    // The photo goes in before the other views, since later subviews are drawn above it. Aspect
    // fill can reach past the frame, so it is clipped.
    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width, height});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    photoIV_->setClipsToBounds(true);
    contentView()->addSubview(photoIV_);
    nicknameBGIV_ = std::make_shared<sys::ImageView>(sys::Rect{0, 10, width / 2, nicknameHeight});
    contentView()->addSubview(nicknameBGIV_);
    nicknameLabel_ = std::make_shared<sys::Label>(sys::Rect{6, 10, width / 2 - 12, nicknameHeight});
    nicknameLabel_->setTextColor(sys::Color::whiteColor());
    // The strip height picks the font: 20 in the small cell gives 12 points, 28 in the large one
    // gives 15.
    nicknameLabel_->setFont(sys::Font::system(nicknameHeight > 20 ? 15 : 12));
    contentView()->addSubview(nicknameLabel_);
    tagView_ = std::make_shared<sys::View>(sys::Rect{width - 70, 10, 64, height / 2});
    contentView()->addSubview(tagView_);
    signLabel_ = std::make_shared<sys::Label>(sys::Rect{10, height - 40, width - 20, 24});
    signLabel_->setTextColor(sys::Color::whiteColor());
    contentView()->addSubview(signLabel_);
}

void RankCell::fillTags(const sys::Value& tags, const std::shared_ptr<StarModel>& model) {
    // Works on a copy of the list, because removing a view changes the subviews being walked
    // through. The old tags go before the empty check, so an item without tags does not show those
    // of the item before.
    const auto old = tagView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    const auto list = tags.asArray();
    if (!list || list->empty()) return;
    std::vector<std::string> words;
    for (const sys::Value& tag : *list) {
        if (tag.isString()) words.push_back(tag.asString());
    }
    tagView_->addSubview(sys::View::make<StarView>(tagView_->bounds(), words, model));
}

void RankCell::fillSignature(const std::string& signature, double fontSize, double shadowOffset) {
    if (signature.empty()) {
        signLabel_->setAttributedText(std::nullopt);
        signLabel_->setText({});
        return;
    }
    sys::AttributedString text(signature, sys::Font::system(fontSize));
    text.setShadow({sys::Color::black(), {shadowOffset, shadowOffset}, 1}, {0, text.length()});
    signLabel_->setAttributedText(std::move(text));
}

void RankCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto user = std::dynamic_pointer_cast<UserInfo>(item);
    // An item of another type, or none, leaves the cell as it was.
    if (!user) return;
    sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(user->profileImage(), 0),
                         sys::Image::named(kPlaceholder));
    if (const auto background = sys::Image::named(kNicknameImage))
        nicknameBGIV_->setImage(background->resizable({0, 5, 0, 10}));
    nicknameLabel_->setText(user->nickName());
    fillSignature(user->signature(), 10, 1);
    // Set on each reload, in both directions, so a reused cell gets its symbol back when the next
    // user has a signature.
    symbolIV_->setHidden(user->signature().empty());
    auto model = std::make_shared<StarModel>();
    model->opaque = 0.7;
    model->height = 10;
    model->fontSize = 8;
    model->interItemSpace = 1;
    fillTags(user->tags(), model);
}
