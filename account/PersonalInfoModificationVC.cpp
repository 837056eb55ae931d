/*
 * Shows the signed-in user's profile as table rows and saves an edit as soon as it is made.
 * Tapping a row opens an input, list, recorder or location request whose answer goes to applyEdit,
 * which records it in editInfo_ and pendingRows_ under the same key and starts a save. One save
 * runs at a time: while saving_ is set, further edits are queued, and saved or saveFailed clears
 * the flag and starts the queued save. An edit stays pending until a save that carried it
 * succeeds. The style row goes around this and just rereads the user.
 */
#include "account/PersonalInfoModificationVC.h"

#include <algorithm>

#include "account/GoddessStyleVC.h"
#include "account/GroupedTable.h"
#include "account/InfoSelectTableVC.h"
#include "account/MensStyleVC.h"
#include "account/PersonalInfoInputVC.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/HttpRequestEngine.h"
#include "shell/WSLocation.h"
#include "shell/XAuthSign.h"
#include "summon/GoddessVoiceRecordVC.h"
#include "summon/VoiceRecordControl.h"
#include "summon/voice/FileUrl.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/GlobalConfig.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

SYS_REGISTER_CLASS(PersonalInfoModificationVC, TNBaseViewController);

namespace {

constexpr double kRowHeight = 44;

}  // namespace

// A running save holds a strong reference to this screen, so the clip is not removed here while
// the reply is awaited.
PersonalInfoModificationVC::~PersonalInfoModificationVC() {
    VoiceRecordControl::removeClip(filePath_);
}

void PersonalInfoModificationVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle("个人信息");
    editInfo_ = sys::Dictionary();
    infoArray_.clear();
    setupInfoArray();
    const auto self = sys::sharedFrom(this);
    tableView_ = addGroupedTable(*view(), self);
}

// Rows and pendingRows_ both hold this display form, so a pending text put back after a save looks
// as it did when it was entered.
std::string PersonalInfoModificationVC::shown(const std::string& text) {
    return GlobalConfig::convertToString(sys::Value(text));
}

// A URL with 12 seconds gives 12"; an empty URL, or a length of zero or less, gives an empty text.
std::string PersonalInfoModificationVC::voiceText(const std::string& url, std::int64_t seconds) {
    return !url.empty() && seconds > 0 ? std::to_string(seconds) + "\"" : "";
}

// The row order is a contract: the table methods below address rows by number. Gender 0 gets the
// voice row at 4, which moves the job and the rows after it down by one. Without a user the table
// is empty.
void PersonalInfoModificationVC::setupInfoArray() {
    infoArray_.clear();
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    const std::string& signature = user->signature();
    infoArray_ = {
        {"名字", shown(user->nickName())},
        {"性别", user->gender() == 0 ? "女" : "男"},
        {"签名", signature.empty() ? kNoSignature : shown(signature)},
        {"城市", shown(user->city())},
    };
    if (user->gender() == 0) {
        infoArray_.push_back({"喜欢的男生", voiceText(user->voiceUrl(), user->voiceTime())});
    }
    // Gender 1 picks the job from a list and the others type it, so it is read from two different
    // fields, just as didSelectRowAtIndexPath sends it under two different keys.
    infoArray_.push_back({"职业", shown(user->gender() == 1 ? user->occupation() : user->nsjob())});
    infoArray_.push_back({"星座", shown(user->constellation())});
    infoArray_.push_back({"爱好", shown(user->hobbies())});
    infoArray_.push_back({"范儿", shown(user->kidName())});
}

// A filePath_ equal to the stored voice URL means that there is no new recording; the save
// compares the two to decide whether a clip goes up.
void PersonalInfoModificationVC::initializeData() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    filePath_ = user ? user->voiceUrl() : std::string();
}

std::int64_t PersonalInfoModificationVC::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(infoArray_.size());
}

std::shared_ptr<sys::TableViewCell> PersonalInfoModificationVC::valueCell(sys::TableView& tableView,
                                                                          const InfoRow& row,
                                                                          bool disclosure) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell =
            sys::Object::make<sys::TableViewCell>(sys::TableViewCellStyle::Value1, kCellIdentifier);
    }
    // A reused cell still has what its last row set, such as the red text of an unsaved edit, so
    // font, colour, texts and accessory are set again each time.
    cell->textLabel()->setFont(sys::Font::system(16));
    cell->textLabel()->setText(row.first);
    const auto detail = cell->detailTextLabel();
    detail->setFont(sys::Font::system(14));
    detail->setTextColor(sys::Color::named("lightGray").value());
    detail->setTextAlignment(sys::TextAlignment::Right);
    detail->setNumberOfLines(0);
    detail->setText(row.second);
    cell->setAccessoryType(disclosure ? sys::TableViewCellAccessoryType::DisclosureIndicator
                                      : sys::TableViewCellAccessoryType::None);
    return cell;
}

std::shared_ptr<sys::TableViewCell> PersonalInfoModificationVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Row 1, the gender, has no arrow because tapping it opens nothing.
    auto cell = valueCell(tableView, infoArray_.at(row), indexPath.row != 1);
    if (unsaved_ && isPendingRow(row)) {
        // The mark is added to the cell and not to infoArray_, because the stored row text is also
        // what an input screen starts from.
        cell->detailTextLabel()->setText(infoArray_[row].second + kUnsavedMark);
        cell->detailTextLabel()->setTextColor(sys::Color::rgb255(230, 60, 60));
    }
    return cell;
}

// The map is keyed by the edit's key, so a row number has to be searched for among the values.
bool PersonalInfoModificationVC::isPendingRow(std::size_t row) const {
    return std::ranges::any_of(pendingRows_,
                               [row](const auto& pending) { return pending.second.first == row; });
}

// Measures at a width of 200 in the 14 point font valueCell uses and adds 40: a text 34 high gives
// a row of 74. An empty text gets the standard 44.
double PersonalInfoModificationVC::textRowHeight(const std::string& text) {
    const double height = sys::Font::measure(text, sys::Font::system(14), {200, 0}).height + 40;
    return std::max(kRowHeight, text.empty() ? kRowHeight : height);
}

double PersonalInfoModificationVC::heightForRowAtIndexPath(sys::TableView&,
                                                           const sys::IndexPath& indexPath) {
    if (indexPath.row == 2 && infoArray_.size() > 2) return textRowHeight(infoArray_[2].second);
    return kRowHeight;
}

void PersonalInfoModificationVC::push(const std::shared_ptr<sys::ViewController>& screen) {
    if (const auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

// The value goes to the service and the text to the row. They differ for a list choice, where the
// value is the chosen ID and the text its name. A second edit of the same field replaces the
// first, as both containers are keyed by field.
void PersonalInfoModificationVC::applyEdit(std::size_t row, const std::string& key,
                                           const sys::Value& value, const std::string& text,
                                           std::function<void()> done) {
    setObjectOrNil(editInfo_, key, value);
    // The rows may have been rebuilt since the tap, leaving fewer of them; the value is then still
    // sent, but no row is recorded for it.
    if (row < infoArray_.size()) {
        infoArray_[row].second = shown(text);
        pendingRows_[key] = {row, infoArray_[row].second};
    }
    if (tableView_) tableView_->reloadData();
    onEditFinishedSuccess(std::move(done));
}

void PersonalInfoModificationVC::editText(const std::string& title, const std::string& text,
                                          std::function<void(const std::string&)> done) {
    auto input = sys::Object::make<PersonalInfoInputVC>();
    if (!title.empty()) input->setTitle(title);
    input->setOriginalStr(text);
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    input->setCallBack([weakSelf, done](const std::string& typed) {
        // Checked here as well as in the callers' callbacks, because the nickname's callback can
        // show an alert without touching this screen.
        if (weakSelf.lock()) done(typed);
    });
    push(input);
}

void PersonalInfoModificationVC::pickFromList(
    const std::string& path, const std::string& title,
    std::function<void(const std::string& id, const std::string& name)> done) {
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    auto picker = InfoSelectTableVC::initWithInterface(
        path, [weakSelf, done](const InfoSelectTableVC::Selection& selected) {
            // An empty selection counts as no choice; front() needs at least one entry.
            if (!weakSelf.lock() || selected.empty()) return;
            done(selected.front()->infoID(), selected.front()->infoValue());
        });
    if (!title.empty()) picker->setTitle(title);
    push(picker);
}

// The callback take tells whether the place was of use. If it returns false, or the location or
// placemark is absent despite success, the alert is kNoDistrict; a failed request gives
// kNoLocation.
void PersonalInfoModificationVC::locatePlace(
    std::function<bool(const sys::Location&, const sys::Placemark&)> take) {
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    // The locator keeps its block for later fixes; only the first answer belongs to this tap.
    auto answered = std::make_shared<bool>(false);
    WSLocation::shareInstance()->getLocationInfo(
        [weakSelf, take = std::move(take), answered](
            bool success, const std::optional<sys::Location>& location,
            const std::optional<sys::Placemark>& placemark) {
            // The exchange comes first, so even an unusable answer uses up the tap, and a later
            // good fix cannot change the row after the alert was shown.
            if (std::exchange(*answered, true) || !weakSelf.lock()) return;
            if (success && location && placemark && take(*location, *placemark)) return;
            postInSession([success] {
                if (success) {
                    GlobalConfig::showAlertViewWithMessage(kNoDistrict, 0);
                } else {
                    GlobalConfig::alert(kNoLocation);
                }
            });
        });
}

void PersonalInfoModificationVC::locateDistrict(std::function<void(const std::string&)> done) {
    locatePlace([done = std::move(done)](const sys::Location&, const sys::Placemark& placemark) {
        const std::string district = placemark.subLocality.value_or(std::string());
        // A missing and an empty district are treated alike; returning false leaves the alert to
        // locatePlace.
        if (district.empty()) return false;
        done(district);
        return true;
    });
}

void PersonalInfoModificationVC::recordVoice(
    std::function<void(const std::string& path, std::int64_t seconds)> done) {
    auto recorder = sys::Object::make<GoddessVoiceRecordVC>();
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    recorder->setRecordCallback([weakSelf, done](const std::string& path, std::int64_t seconds) {
        if (weakSelf.lock()) done(path, seconds);
    });
    push(recorder);
}

void PersonalInfoModificationVC::takeClip(const std::string& path, std::int64_t seconds) {
    // Recording again to the same path must not remove the file, since it is now the new clip.
    if (path != filePath_) VoiceRecordControl::removeClip(filePath_);
    filePath_ = path;
    timeSpan_ = seconds;
}

// This row does not pass through editInfo_. The block ignores the chosen item and reads the name
// from the current user, so the style must already be stored there when the block runs. A gender
// other than 0 or 1 opens nothing.
void PersonalInfoModificationVC::editStyles(std::size_t row) {
    std::shared_ptr<UserGuideStyleVC> styles;
    switch (UserCenter::currentUserGender()) {
        case 1:
            styles = sys::Object::make<MensStyleVC>();
            break;
        case 0:
            styles = sys::Object::make<GoddessStyleVC>();
            break;
        default:
            return;
    }
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    styles->setBlock([weakSelf, row](const std::shared_ptr<StyleModelItem>&) {
        const auto self = weakSelf.lock();
        if (!self || row >= self->infoArray_.size()) return;
        const auto saved = UserCenter::sharedInstance().currentUserInfo();
        self->infoArray_[row].second = shown(saved ? saved->kidName() : "");
        self->tableView_->reloadData();
    });
    push(styles);
}

void PersonalInfoModificationVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                                         const sys::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    // Follows the layout of setupInfoArray: with the voice row at 4, job, star sign, hobbies and
    // style are rows 5 to 8, otherwise 4 to 7.
    const std::size_t offset = user->gender() == 0 ? 1 : 0;
    const std::weak_ptr<PersonalInfoModificationVC> weakSelf = sys::sharedFrom(this);
    // The callbacks capture this getter and not the screen itself, so an open input or a late
    // location answer does not keep the screen alive.
    const auto self = [weakSelf] { return weakSelf.lock(); };
    const std::string current = row < infoArray_.size() ? infoArray_[row].second : "";

    if (row == 0) {
        editText("名字", current, [self](const std::string& text) {
            // The nickname is the one text that may not be empty; the other typed rows pass an
            // empty text on to applyEdit.
            if (text.empty()) {
                GlobalConfig::showAlertViewWithMessage(kEmptyNickname, 0);
                return;
            }
            if (const auto s = self()) s->applyEdit(0, "nickname", text, text);
        });
    } else if (row == 2) {
        // Starts from the stored signature and not from the row text, because the row shows
        // kNoSignature when there is none.
        editText("签名", user->signature(), [self](const std::string& text) {
            if (const auto s = self()) s->applyEdit(2, "info", text, text);
        });
    } else if (row == 3) {
        locateDistrict([self](const std::string& district) {
            if (const auto s = self()) s->applyEdit(3, "city", district, district);
        });
    } else if (offset == 1 && row == 4) {
        recordVoice([self](const std::string& path, std::int64_t seconds) {
            const auto s = self();
            if (!s) return;
            // Must come before applyEdit, which may start the save at once, and the save reads the
            // clip from filePath_. The edit itself carries just the length; the sound goes up as a
            // separate form part.
            s->takeClip(path, seconds);
            s->applyEdit(4, "timespan", std::to_string(seconds), voiceText(path, seconds));
        });
    } else if (row == 4 + offset) {
        if (user->gender() == 1) {
            pickFromList("/api/pub/job_list", "职业",
                         [self, row](const std::string& id, const std::string& name) {
                             if (const auto s = self()) s->applyEdit(row, "jid", id, name);
                         });
        } else {
            editText("职业", current, [self, row](const std::string& text) {
                if (const auto s = self()) s->applyEdit(row, "nsjob", text, text);
            });
        }
    } else if (row == 5 + offset) {
        pickFromList("/api/pub/star_list", "星座",
                     [self, row](const std::string& id, const std::string& name) {
                         if (const auto s = self()) s->applyEdit(row, "star", id, name);
                     });
    } else if (row == 6 + offset) {
        editText("爱好", current, [self, row](const std::string& text) {
            if (const auto s = self()) s->applyEdit(row, "hobbies", text, text);
        });
    } else if (row == 7 + offset) {
        editStyles(row);
    }
}

void PersonalInfoModificationVC::onEditFinished() {
    onEditFinishedSuccess([] {});
}

// Sends the whole of editInfo_, not just the latest edit, so what a failed save left behind goes
// out with the next one.
void PersonalInfoModificationVC::onEditFinishedSuccess(std::function<void()> done) {
    if (editInfo_.empty()) return;
    if (saving_) {
        // The edits made meanwhile go out once the save on its way has answered.
        queuedDone_ = [first = std::move(queuedDone_), then = std::move(done)] {
            if (first) first();
            if (then) then();
        };
        saveQueued_ = true;
        return;
    }
    saving_ = true;
    unsaved_ = false;
    sys::Dictionary sent = editInfo_;
    // The token goes into this second copy, so that sent keeps nothing but the edits, which saved
    // later compares with editInfo_.
    sys::Dictionary params = sent;
    params.set("token", UserCenter::currentUserAccessToken());
    // Called once the token is in, so that it works on the complete parameters.
    XAuthSign::encryptionWithValueParams(params);
    startloading();

    const auto user = UserCenter::sharedInstance().currentUserInfo();
    std::optional<sys::Data> voice;
    // A path that differs from the stored URL may be a new recording. It is encoded only if it
    // names a local file that can be read and is not empty; otherwise the fields are sent without
    // a voice part.
    if (!user || filePath_ != user->voiceUrl()) {
        const auto path = pathOfFileUrl(filePath_);
        const auto recorded = path ? sys::readFile(*path) : std::nullopt;
        if (recorded && !recorded->empty()) voice = QYRecordAudio::encodeWAVToAmr(recorded);
    }
    // The save holds the editor until the service answered: the signed-in user, the update
    // the panels wait for and the edits made meanwhile (sent next) do not depend on the man
    // staying on the screen.
    // Its session goes with it: a reply after a logout or another sign-in changes nothing.
    const auto self = sys::sharedFrom(this);
    const Session session = Session::current();
    HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
        kSavePath, sys::Value(std::make_shared<sys::Dictionary>(std::move(params))),
        [voice](sys::MultipartFormData& form) {
            if (voice && !voice->empty()) form.appendPart("voice", "voice", "audio/AMR", *voice);
        },
        [self, session, done, sent, sentClip = filePath_](const std::shared_ptr<RequestOperation>&,
                                                          const sys::Value& reply) {
            // A reply about somebody else saved nothing of his: the save failed.
            if (!UserCenter::sharedInstance().saveUserOfReply(
                    TNDataWrapper::dataWrapperWithObject(reply), session)) {
                self->saveFailed(HttpRequestEngine::kSubmitFailedText);
                return;
            }
            self->saved(sent, sentClip, done);
        },
        [self](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            self->saveFailed(error.domain);
        });
}

// The order of steps matters: initializeData overwrites filePath_ and setupInfoArray rebuilds the
// rows from the saved user, so a newer clip and the texts still pending are put back after each of
// them.
void PersonalInfoModificationVC::saved(const sys::Dictionary& sent, const std::string& sentClip,
                                       const std::function<void()>& done) {
    // Cleared before anything else, because the queued save started at the end would otherwise be
    // queued again.
    saving_ = false;
    endLoading();
    // A clip recorded while this save was on its way is still to go up, with its length.
    const bool newClip = filePath_ != sentClip;
    const std::string clip = filePath_;
    initializeData();
    if (newClip) filePath_ = clip;
    // The clip that went up is the service's now.
    if (sentClip != filePath_) VoiceRecordControl::removeClip(sentClip);
    // Only what this save carried is done; a field edited again meanwhile stays pending.
    for (const auto& [key, value] : sent) {
        // The length now belongs to the newer clip. If both last 12 seconds, the values compare
        // equal and the entry would be dropped, leaving the new clip without a pending edit to
        // send it.
        if (newClip && key == "timespan") continue;
        const sys::Value* now = editInfo_.find(key);
        // If the city was sent as A and changed to B meanwhile, the values differ, so both entries
        // stay and B goes out with the next save.
        if (now && *now == value) {
            editInfo_.remove(key);
            pendingRows_.erase(key);
        }
    }
    setupInfoArray();
    // The rebuilt rows show what the service stored, so the edits it does not have yet are laid
    // over them.
    for (const auto& [key, pending] : pendingRows_) {
        if (pending.first < infoArray_.size()) infoArray_[pending.first].second = pending.second;
    }
    if (tableView_) tableView_->reloadData();
    // Posted after UserCenter has taken over the reply, so observers that read the user there get
    // the saved data.
    sys::NotificationCenter::defaultCenter().post(kUserInfoUpdateNotification);
    if (done) done();
    // Flag and callbacks are taken out before the call, so edits queued during the new save start
    // from an empty queue.
    if (std::exchange(saveQueued_, false)) onEditFinishedSuccess(std::exchange(queuedDone_, {}));
}

// Leaves editInfo_, pendingRows_ and filePath_ as they are, so the next save carries the same
// edits and clip again. The callback of the failed save is not run, as it stands for success.
void PersonalInfoModificationVC::saveFailed(const std::string& message) {
    saving_ = false;
    endLoading();
    GlobalConfig::showAlertViewWithMessage(message, 0);
    // The edits stay pending for the next save; until then their rows say they are not saved.
    unsaved_ = true;
    if (tableView_) tableView_->reloadData();
    // Edits finished while this save was on its way go out now, with the ones it failed to save.
    if (std::exchange(saveQueued_, false)) onEditFinishedSuccess(std::exchange(queuedDone_, {}));
}
