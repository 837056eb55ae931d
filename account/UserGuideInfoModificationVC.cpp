/*
 * Shows the signed-in user's profile as a table whose edits are saved one at a time, under a
 * slider that tells how complete the profile is. setupInfoArray turns the user into label and
 * value pairs, and a tap picks an editor by row number; text, city, voice and star sign results
 * come back through editRow. The background picture has its own path: picker, upload, photoSaved.
 * Both paths end in refreshPercentView, which reads the user held by UserCenter, so that user must
 * be updated before it runs.
 */
#include "account/UserGuideInfoModificationVC.h"

#include "account/Onboarding.h"
#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/Analytics.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(UserGuideInfoModificationVC, PersonalInfoModificationVC);

void UserGuideInfoModificationVC::viewDidLoad() {
    PersonalInfoModificationVC::viewDidLoad();
    initializeView();
}

// Runs on every appearance, so the event is sent again when the user comes back from an editor
// pushed on top, not once per visit.
void UserGuideInfoModificationVC::viewWillAppear(bool animated) {
    PersonalInfoModificationVC::viewWillAppear(animated);
    sys::Analytics::shared().event("zc_6");
}

void UserGuideInfoModificationVC::initializeView() {
    setTitle("完善资料");
    // Swipe and back button are turned off together; leaving either one on would let the user step
    // out of onboarding without the confirm button.
    setEnableRightSwipe(false);
    navigationItem()->setHidesBackButton(true);
    const double width = tableView()->bounds().width();

    // The second argument is the track height. On a table 320 wide the bar is centred, since 65 +
    // 190 + 65 = 320; the frame is fixed and does not follow the width.
    progressView_ = std::make_shared<AHKSlider>(sys::Rect{65, 32, 190, 31}, 15);
    progressView_->setThumbImage(sys::Image::named("icon_goddess_level_1"));
    progressView_->setMinimumTrackTintColor(sys::Color::rgb255(255, 100, 165));
    progressView_->setMaximumTrackTintColor(sys::Color::whiteColor());
    // The range matches the percentage, so refreshPercentView can pass the number on unscaled.
    // Both limits are set before that first call.
    progressView_->setMinimumValue(0);
    progressView_->setMaximumValue(100);
    // The slider only displays; without this the user could drag the thumb to a value the service
    // never gave.
    progressView_->setUserInteractionEnabled(false);
    tableHeaderView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, kHeaderHeight});
    tableHeaderView_->addSubview(progressView_);
    tableView()->setTableHeaderView(tableHeaderView_);
    // Needs progressView_, so it stays after the slider is built. It also replaces the thumb image
    // set above when the profile is already at 100.
    refreshPercentView();

    auto footer = std::make_shared<sys::View>(sys::Rect{0, 0, width, 60});
    footer->setBackgroundColor(sys::Color::clear());
    auto confirm = sys::Button::withType(sys::ButtonType::Custom);
    // Centres the button: a table 320 wide gives x = (320 - 260) / 2 = 30.
    confirm->setFrame({(width - 260) / 2, 10, 260, 40});
    confirm->setBackgroundColor(sys::Color::black());
    confirm->setTitle("确定");
    confirm->setTitle("确定", sys::ControlState::Highlighted);
    // The screen owns the table, which holds the footer and the button with its handler. A strong
    // pointer in the handler would close that circle and keep the screen alive.
    const std::weak_ptr<UserGuideInfoModificationVC> weakSelf = sys::sharedFrom(this);
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->confirmButtonClicked();
    });
    footer->addSubview(confirm);
    tableView()->setTableFooterView(footer);
}

// Rebuilds the rows from the current user, leaving the list empty when nobody is signed in. Order
// matters: cellForRowAtIndexPath, heightForRowAtIndexPath and didSelectRowAtIndexPath address rows
// by position. For gender 0 there are eight rows, 0 to 7, with the voice at 3, and those are the
// numbers the switch uses.
void UserGuideInfoModificationVC::setupInfoArray() {
    auto& rows = infoArray();
    rows.clear();
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    rows.push_back({"添加背景图", shown(user->profileImage())});
    // The placeholder is display text only, which is why the signature editor is opened with the
    // user's own value and not with this one.
    rows.push_back({"签名", user->signature().empty() ? kNoSignature : shown(user->signature())});
    rows.push_back({"城市", shown(user->city())});
    if (user->gender() == 0) {
        rows.push_back({"喜欢的男生", voiceText(user->voiceUrl(), user->voiceTime())});
    }
    rows.push_back({"职业", shown(user->nsjob())});
    rows.push_back({"星座", shown(user->constellation())});
    rows.push_back({"爱好", shown(user->hobbies())});
    rows.push_back({"范儿", shown(user->kidName())});
}

void UserGuideInfoModificationVC::refreshPercentView() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // The percentage is kept as text. No user and an empty text both give 0, so the bar falls back
    // to its left end.
    const std::int64_t percent = user ? sys::TextNumbers::integerValue(user->percent()) : 0;
    // The second thumb appears only from 100 on: 99 still shows icon_goddess_level_1.
    progressView_->setThumbImage(
        sys::Image::named(percent < 100 ? "icon_goddess_level_1" : "icon_goddess_level_2"));
    progressView_->setValue(static_cast<double>(percent), true);
}

std::shared_ptr<sys::TableViewCell> UserGuideInfoModificationVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    // at() throws for a row outside the list, so the table's row count has to agree with
    // infoArray.
    const auto& row = infoArray().at(static_cast<std::size_t>(indexPath.row));
    if (indexPath.row != 0) return valueCell(tableView, row, true);
    // Row 0 shows a thumbnail in place of a text value, so it is built here; the other rows share
    // valueCell.
    auto cell = sys::Object::make<sys::TableViewCell>(sys::TableViewCellStyle::Default, "");
    cell->textLabel()->setFont(sys::Font::system(16));
    cell->textLabel()->setText(row.first);
    auto picture = std::make_shared<sys::ImageView>(sys::Rect{0, 0, 20, 20});
    picture->setContentMode(sys::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    // A picture picked in this visit wins over the stored URL, so the row shows it before the
    // upload has finished and keeps it if the upload fails.
    if (selImage_) {
        picture->setImage(selImage_);
    } else if (!row.second.empty()) {
        sys::setImageWithURL(picture, row.second);
    }
    cell->setAccessoryView(picture);
    return cell;
}

double UserGuideInfoModificationVC::heightForRowAtIndexPath(sys::TableView&,
                                                            const sys::IndexPath& indexPath) {
    // Only the signature row takes its height from its text. The size check covers the empty list
    // left when no user is signed in.
    if (indexPath.row == 1 && infoArray().size() > 1) return textRowHeight(infoArray()[1].second);
    return 44;
}

// value is what gets saved under key, while text is what the row shows. They differ where the
// service wants an id or a number: a star sign saves "1" and shows its name.
void UserGuideInfoModificationVC::editRow(std::size_t row, const std::string& key,
                                          const std::string& value, const std::string& text) {
    const std::weak_ptr<UserGuideInfoModificationVC> weakSelf = sys::sharedFrom(this);
    applyEdit(row, key, value, text, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->refreshPercentView();
    });
}

void UserGuideInfoModificationVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                          const sys::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    const std::string current = row < infoArray().size() ? infoArray()[row].second : "";
    const std::weak_ptr<UserGuideInfoModificationVC> weakSelf = sys::sharedFrom(this);
    // Builds the callback for a free-text row, where the saved and the shown text are the same.
    // key is captured as a bare pointer, which holds because the callers pass string literals.
    const auto textRow = [weakSelf](std::size_t index, const char* key) {
        return [weakSelf, index, key](const std::string& text) {
            if (const auto self = weakSelf.lock()) self->editRow(index, key, text, text);
        };
    };
    switch (row) {
        case 0:
            imageViewClicked();
            break;
        case 1:
            editText("签名", user->signature(), textRow(1, "info"));
            break;
        case 2:
            locateDistrict([weakSelf](const std::string& district) {
                if (const auto self = weakSelf.lock()) self->editRow(2, "city", district, district);
            });
            break;
        case 3:
            recordVoice([weakSelf](const std::string& path, std::int64_t seconds) {
                const auto self = weakSelf.lock();
                if (!self) return;
                // The clip is handed over before editRow starts the save, which itself carries
                // only the length in seconds as "timespan".
                self->takeClip(path, seconds);
                self->editRow(3, "timespan", std::to_string(seconds), voiceText(path, seconds));
            });
            break;
        case 4:
            editText("职业", current, textRow(4, "nsjob"));
            break;
        case 5:
            pickFromList("/api/pub/star_list", "星座",
                         [weakSelf](const std::string& id, const std::string& name) {
                             if (const auto self = weakSelf.lock())
                                 self->editRow(5, "star", id, name);
                         });
            break;
        case 6:
            editText("爱好", current, textRow(6, "hobbies"));
            break;
        case 7:
            editStyles(7);
            break;
        default:
            break;
    }
}

void UserGuideInfoModificationVC::confirmButtonClicked() {
    sys::Analytics::shared().event("zc_5");
    endOnboarding();
}

void UserGuideInfoModificationVC::imageViewClicked() {
    if (!UserCenter::hasLogin()) return;
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    auto picker = sys::Object::make<sys::ImagePicker>();
    picker->setSourceType(sys::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    // The picker reports back to this object through didFinishPicking or didCancel, and each of
    // them has to dismiss it.
    picker->setDelegate(std::static_pointer_cast<sys::ImagePickerDelegate>(sys::sharedFrom(this)));
    navigator->presentViewController(picker, true);
}

void UserGuideInfoModificationVC::didCancel(sys::ImagePicker&) {
    if (const auto navigator = AppDelegate::currentRootNavigator())
        navigator->dismissViewControllerAnimated(true);
}

void UserGuideInfoModificationVC::didFinishPicking(sys::ImagePicker&,
                                                   const sys::ImagePickerMediaInfo& info) {
    // Without an edited image nothing is stored or sent, and the picker is still dismissed below.
    if (info.editedImage) {
        const sys::Data jpeg = info.editedImage->jpegData(kJpegQuality);
        // Set before reloadData, because the reload redraws row 0 from selImage_.
        selImage_ = info.editedImage;
        tableView()->reloadData();
        startloading();
        // Remembers the screen and the session the upload began in. The reply may arrive after the
        // screen has closed or another user has signed in, so the handlers ask the scope and never
        // touch this directly.
        const ReplyScope scope(this);
        HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
            kSavePath, sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
            [jpeg](sys::MultipartFormData& form) {
                // The bytes are captured by value, so the form can be filled after this method has
                // returned.
                form.appendPart("photo", "photo", "image/jpeg", jpeg);
            },
            [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
                // The new picture is the signed-in user's whether or not the screen remains.
                // A reply about somebody else saved nothing of hers: the upload failed.
                if (!UserCenter::sharedInstance().saveUserOfReply(
                        TNDataWrapper::dataWrapperWithObject(reply), scope.session())) {
                    if (const auto self = scope.owner()) self->endLoading();
                    GlobalConfig::showAlertViewWithMessage(HttpRequestEngine::kSubmitFailedText, 0);
                    return;
                }
                if (const auto self = scope.owner()) self->photoSaved();
            },
            [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
                // The loading view belongs to the screen and ends only if that still exists; the
                // message is shown either way.
                if (const auto self = scope.owner()) self->endLoading();
                GlobalConfig::showAlertViewWithMessage(error.domain, 0);
            });
    }
    if (const auto navigator = AppDelegate::currentRootNavigator())
        navigator->dismissViewControllerAnimated(true);
}

// Called after saveUserOfReply has stored the reply's user, so the bar picks up the new
// percentage.
void UserGuideInfoModificationVC::photoSaved() {
    endLoading();
    refreshPercentView();
}
