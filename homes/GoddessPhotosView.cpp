#include "homes/GoddessPhotosView.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"
#include "ui/WSBulletView.h"
#include "ui/WSImageAnimationView.h"

namespace {

const sys::Color kAlbumGrey = sys::Color::rgb255(102, 102, 102);

std::vector<std::string> stringsOf(const sys::Value& list) {
    std::vector<std::string> texts;
    if (!list.isArray()) return texts;
    for (const sys::Value& item : *list.asArray()) {
        if (item.isString() && !item.asString().empty()) texts.push_back(item.asString());
    }
    return texts;
}

std::shared_ptr<sys::Label> chipLabel(const std::string& title) {
    auto chip = sys::Object::make<sys::Label>();
    chip->setBackgroundColor(kAlbumGrey);
    chip->setTextColor(sys::Color::whiteColor());
    chip->setTextAlignment(sys::TextAlignment::Center);
    chip->setFont(sys::Font::system(12));
    chip->layer().cornerRadius = 10;
    chip->setClipsToBounds(true);
    chip->setText(title);
    chip->sizeToFit();
    chip->setFrame({0, 0, chip->frame().width() + 2 * GoddessPhotosView::kChipPadding,
                    GoddessPhotosView::kChipHeight});
    return chip;
}

}  // namespace

GoddessPhotosView::GoddessPhotosView(sys::Rect frame) : BaseView(frame) {}

void GoddessPhotosView::afterInit() {
    BaseView::afterInit();
    const double width = bounds().width();
    setBackgroundColor(sys::Color::black());

    scrollView_ = sys::Object::make<sys::ScrollView>(bounds());
    scrollView_->setContentSize({width, kContentHeight});
    scrollView_->setShowsVerticalScrollIndicator(false);
    const std::weak_ptr<GoddessPhotosView> weakSelf = sys::sharedFrom(this);
    scrollView_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer& gesture) {
            if (const auto self = weakSelf.lock())
                self->tap(static_cast<sys::TapGestureRecognizer&>(gesture));
        }));
    addSubview(scrollView_);

    displayView_ = sys::Object::make<sys::View>(sys::Rect{0, 5, width, 240});
    displayView_->setBackgroundColor(sys::Color::black());
    scrollView_->addSubview(displayView_);

    textField_ = sys::Object::make<sys::TextField>(sys::Rect{10, 250, width - 20, 30});
    textField_->setBorderStyle(sys::TextBorderStyle::None);
    textField_->setTextColor(sys::Color::whiteColor());
    textField_->setFont(sys::Font::system(14));
    textField_->setBackgroundColor(kAlbumGrey);
    textField_->setPlaceholder(kTagPlaceholder);
    textField_->setLeftView(sys::Object::make<sys::View>(sys::Rect{0, 0, 20, 30}));
    textField_->setLeftViewMode(sys::TextFieldViewMode::Always);
    textField_->setReturnKeyType(sys::ReturnKeyType::Done);
    textField_->setDelegate(
        std::static_pointer_cast<sys::TextFieldDelegate>(sys::sharedFrom(this)));
    scrollView_->addSubview(textField_);

    const double wordsTop = textField_->frame().maxY();
    wordsView_ =
        sys::Object::make<sys::View>(sys::Rect{0, wordsTop, width, kContentHeight - wordsTop});
    scrollView_->addSubview(wordsView_);
    createRefreshIndicator();

    auto& center = sys::NotificationCenter::defaultCenter();
    const auto observe = [&](const char* name,
                             void (GoddessPhotosView::*handler)(const sys::Notification&)) {
        center.addObserver(weakSelf, name, [weakSelf, handler](const sys::Notification& note) {
            if (const auto self = weakSelf.lock()) ((*self).*handler)(note);
        });
    };
    observe(sys::kKeyboardWillShowNotification, &GoddessPhotosView::keyBoardDidShow);
    observe(sys::kKeyboardWillHideNotification, &GoddessPhotosView::keyBoardDidDisapper);
    observe(NOTI_TOOS_RECEIVE_SUCCESS, &GoddessPhotosView::completionPrivateTools);
}

void GoddessPhotosView::setBoyInfo(std::shared_ptr<UserInfo> man) {
    boyInfo_ = std::move(man);
    requestForPhotos();
}

void GoddessPhotosView::setLoading(bool loading) {
    const auto& spinner = refreshIndicator();
    if (!spinner) return;
    if (loading) {
        spinner->startAnimating();
    } else {
        spinner->stopAnimating();
    }
}

void GoddessPhotosView::requestForPhotos() {
    const std::string uid = boyInfo_ ? boyInfo_->userID() : std::string();
    if (uid.empty()) return;
    setLoading(true);
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"uid", uid}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            self->setLoading(false);
            self->showReply(reply["data"]);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto self = scope.owner();
            if (!self) return;
            self->setLoading(false);
        });
}

void GoddessPhotosView::showReply(const sys::Value& data) {
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) return;
    std::vector<std::string> album = stringsOf(data["photos"]);
    const std::string avatar = boyInfo_->avatarUrl();
    if (!avatar.empty()) album.push_back(avatar);
    if (!album.empty()) albumArray_ = std::move(album);
    tagArray_ = stringsOf(data["words"]);
    setupDisplayView();
    if (wordsLabelArray_.empty()) setupWordsViewWithTitles(stringsOf(data["tags"]));
}

void GoddessPhotosView::refreshView() {
    stopAnimation();
    const std::vector<sys::ViewPtr> old = displayView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    requestForPhotos();
}

void GoddessPhotosView::completionPrivateTools(const sys::Notification& note) {
    if (GlobalConfig::convertToString(note.userInfo["tool"]) == "3") refreshView();
}

void GoddessPhotosView::setupDisplayView() {
    const sys::Rect area = displayView_->bounds();
    imageAnitionView_ = sys::Object::make<WSImageAnimationView>(area, albumArray_);
    displayView_->addSubview(imageAnitionView_);
    bulletView_ = sys::Object::make<WSBulletView>(area, tagArray_);
    bulletView_->setClipsToBounds(true);
    bulletView_->setBackgroundColor(sys::Color::clear());
    displayView_->addSubview(bulletView_);
    startAniamtion();
}

void GoddessPhotosView::setupWordsViewWithTitles(const std::vector<std::string>& titles) {
    for (const std::string& title : titles) wordsLabelArray_.push_back(chipLabel(title));
    const double rowWidth = bounds().width() - 20;
    std::size_t next = 0;
    for (int row = 0; row < kChipRows && next < wordsLabelArray_.size(); ++row) {
        auto line =
            sys::Object::make<sys::View>(sys::Rect{0, 10 + 30.0 * row, rowWidth, kChipHeight});
        double x = 0;
        for (; next < wordsLabelArray_.size(); ++next) {
            const auto& chip = wordsLabelArray_[next];
            const double chipWidth = chip->frame().width();
            if (x + chipWidth > rowWidth) break;
            chip->setFrame({x, 0, chipWidth, kChipHeight});
            line->addSubview(chip);
            x += chipWidth + kChipGap;
        }
        line->setFrame({0, line->frame().y(), x, kChipHeight});
        line->setCenter({scrollView_->bounds().width() / 2, line->center().y});
        wordsView_->addSubview(line);
        // A chip wider than a whole row ends the layout there.
        if (x == 0) break;
    }
}

void GoddessPhotosView::startAniamtion() {
    if (bulletView_) bulletView_->startAnimation();
    if (imageAnitionView_) imageAnitionView_->startAnimation();
}

void GoddessPhotosView::stopAnimation() {
    if (bulletView_) bulletView_->stopAnimation();
    if (imageAnitionView_) imageAnitionView_->stopAnimation();
}

void GoddessPhotosView::resignTextField() {
    textField_->resignFirstResponder();
}

void GoddessPhotosView::sendtagsForboy(const std::string& word) {
    if (std::ranges::find(tagArray_, word) != tagArray_.end()) {
        GlobalConfig::showAlertViewWithMessage(kDuplicateToast, 0);
        return;
    }
    const auto me = UserCenter::sharedInstance().currentUserInfo();
    setLoading(true);
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAddPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"se_uid", me ? me->userID() : std::string()},
                                {"uid", boyInfo_ ? boyInfo_->userID() : std::string()},
                                {"word", word}}),
        shared_from_this(),
        [scope, word](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            const auto self = scope.owner();
            if (!self) return;
            self->setLoading(false);
            if (self->bulletView_) self->bulletView_->addNewString(sys::Value(word));
            self->tagArray_.push_back(word);
            GlobalConfig::showAlertViewWithMessage(kAddedToast, 0);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = scope.owner();
            if (!self) return;
            self->setLoading(false);
            if (!error.domain.empty()) GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

bool GoddessPhotosView::textFieldShouldReturn(sys::TextField& textField) {
    if (!textField.text().empty()) {
        sendtagsForboy(textField.text());
        textField.setText("");
    }
    textField.resignFirstResponder();
    return true;
}

void GoddessPhotosView::tap(sys::TapGestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    resignTextField();
    for (const auto& chip : wordsLabelArray_) {
        if (!chip->superview()) continue;
        if (chip->bounds().contains(recognizer.locationInView(chip.get()))) {
            sendtagsForboy(chip->text());
            return;
        }
    }
}

void GoddessPhotosView::keyBoardDidShow(const sys::Notification& note) {
    const sys::Rect end =
        sys::Keyboard::rectFromValue(note.userInfo[sys::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
    const auto scroll = scrollView_;
    sys::Animation::animate(duration, [scroll, end] {
        const sys::EdgeInsets insets{0, 0, end.height(), 0};
        scroll->setContentInset(insets);
        scroll->setScrollIndicatorInsets(insets);
    });
}

void GoddessPhotosView::keyBoardDidDisapper(const sys::Notification& note) {
    const double duration = note.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
    const auto scroll = scrollView_;
    sys::Animation::animate(duration, [scroll] {
        scroll->setContentInset({});
        scroll->setScrollIndicatorInsets({});
    });
}
