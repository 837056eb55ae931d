/*
 * Runs the album sheet: lists his photos, lets him add and delete them, and answers with how many
 * he added. albumArray_ backs the collection view, with a blank model at index 0 for a man;
 * addArray_ holds the photos uploaded in this opening and not deleted since, and deleting_ the
 * entries whose deletion is under way. A new photo goes from addPhoto() through the picker's
 * callback and uploadImage() to uploaded(). confirm() answers at once when no save is under way;
 * otherwise it leaves the answer to uploadAnswered(), with answersWithUploads_ telling which kind
 * is due.
 */
#include "wardrobe/PrivatePhotoView.h"

#include <algorithm>
#include <cstdio>

#include "account/UserCenter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PhotoLibrary.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/WSImagePicker.h"
#include "wardrobe/PrivatePhotoCell.h"
#include "wardrobe/PrivatePhotoModel.h"
#include "wardrobe/WardrobeNotifications.h"

namespace {

std::shared_ptr<sys::Button> makeButton(sys::Rect frame, const char* title) {
    auto button = std::make_shared<sys::Button>(frame);
    button->setTitle(title, sys::ControlState::Normal);
    return button;
}

}  // namespace

void PrivatePhotoView::afterInit() {
    // The blank model has no pid and so is the add entry. It must be first:
    // didSelectItemAtIndexPath() takes index 0 for it, uploads go in right behind it and the
    // downloaded list is appended.
    if (UserCenter::currentUserGender() == 1)
        albumArray_.push_back(std::make_shared<PrivatePhotoModel>());
    // Comes before the base class's part because it sets the sheet and title_, which setupView()
    // goes on to use.
    buildLayout();
    PrivateBaseView::afterInit();
    sys::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), NOTI_DEL_PHOTO,
        [weakSelf = weak_from_this()](const sys::Notification& n) {
            if (const auto self = std::dynamic_pointer_cast<PrivatePhotoView>(weakSelf.lock()))
                self->delPhoto(n);
        });
}

// The sheet as its layout holds it: the title with the edit button, room for the album, and
// the bottom button, over a dimmed backdrop.
void PrivatePhotoView::buildLayout() {
    const sys::Rect area = bounds();
    auto backdrop = std::make_shared<sys::View>(area);
    backdrop->setBackgroundColor(sys::Color::black());
    backdrop->setAlpha(0.5);
    addSubview(backdrop);
    auto sheet = std::make_shared<sys::View>(
        sys::Rect{0, area.height() - kSheetHeight, area.width(), kSheetHeight});
    sheet->setBackgroundColor(sys::Color::whiteColor());
    addSubview(sheet);
    setAnimationView(sheet);

    title_ = std::make_shared<sys::Label>(sys::Rect{0, 20, area.width(), 40});
    title_->setText(kTitle);
    title_->setFont(sys::Font::system(18));
    title_->setTextAlignment(sys::TextAlignment::Center);
    sheet->addSubview(title_);

    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    const auto self = weakPanel<PrivatePhotoView>();
    editButton_ = makeButton({area.width() - 60, 25, 50, 30}, kEditTitle);
    editButton_->setTitleColor(sys::Color::black(), sys::ControlState::Normal);
    editButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto panel = self()) panel->edit();
    });
    editButton_->setHidden(!isMaleOfCurrentUser());
    sheet->addSubview(editButton_);

    auto confirm =
        makeButton({(area.width() - 280) / 2, kSheetHeight - 55, 280, 40}, kConfirmTitle);
    confirm->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
    confirm->setBackgroundColor(sys::Color::black());
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto panel = self()) panel->confirm();
    });
    sheet->addSubview(confirm);
    setConfirmButton(confirm);
}

void PrivatePhotoView::setupView() {
    showReadOnlyTitles(title_, kReadOnlyTitle);
    createRefreshIndicator();
    const auto& sheet = animationView();
    sys::Rect frame = sheet->frame();
    // Moves the sheet down by its own height, so it starts out of sight: in a panel 640 high its
    // top goes from 640 - kSheetHeight to 640.
    frame.origin.y += frame.height();
    sheet->setFrame(frame);

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    layout->setItemSize({120, 210});
    layout->setSectionInset({0, 20, 0, 20});
    collectionView_ =
        sys::View::make<sys::CollectionView>(sys::Rect{0, 82, bounds().width(), 210}, layout);
    collectionView_->setBackgroundColor(sys::Color::whiteColor());
    collectionView_->registerClass<PrivatePhotoCell>(kCellIdentifier);
    const auto self = std::dynamic_pointer_cast<PrivatePhotoView>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<sys::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<sys::CollectionViewDelegate>(self));
    sheet->addSubview(collectionView_);
}

void PrivatePhotoView::downloadData() {
    sys::Dictionary params;
    setText(params, "uid", uid());
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    request(kListPath, HttpRequestEngine::kGet, sys::Value(params),
            [weakSelf](const sys::Value& reply) {
                const auto self = std::dynamic_pointer_cast<PrivatePhotoView>(weakSelf.lock());
                if (!self) return;
                const sys::Value& list = reply["data"]["list"];
                if (!GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(list)) return;
                // Entries are appended, which keeps the add entry in front; a second download
                // would list the photos twice.
                for (auto& entry : BaseModel::converToModelArray<PrivatePhotoModel>(list))
                    self->albumArray_.push_back(std::move(entry));
                self->refreshAlbum();
            });
}

void PrivatePhotoView::refreshAlbum() {
    if (collectionView_) collectionView_->reloadData();
}

std::int64_t PrivatePhotoView::numberOfItemsInSection(sys::CollectionView&, std::int64_t) {
    return static_cast<std::int64_t>(albumArray_.size());
}

std::shared_ptr<sys::CollectionViewCell> PrivatePhotoView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PrivatePhotoCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    // at() throws on an index past the end, so whoever changes albumArray_ has to call
    // refreshAlbum() right after.
    cell->setValueForCell(albumArray_.at(static_cast<std::size_t>(indexPath.item())));
    return cell;
}

void PrivatePhotoView::didSelectItemAtIndexPath(sys::CollectionView&,
                                                const sys::IndexPath& indexPath) {
    // For a goddess index 0 is an ordinary photo, hence the gender check.
    if (indexPath.item() == 0 && UserCenter::currentUserGender() == 1) addPhoto();
}

void PrivatePhotoView::addPhoto() {
    if (!sys::ImagePicker::isSourceTypeAvailable(sys::ImagePickerSourceType::PhotoLibrary)) {
        sys::Log::write(kNoLibraryLog);
        return;
    }
    if (sys::PhotoLibrary::shared().authorizationStatus() ==
        sys::PhotoAuthorizationStatus::Denied) {
        WSImagePicker::showAccessDeniedAlert();
        return;
    }
    // Checked before the fade below: the panel gets its alpha back in the picker's callbacks, so
    // fading without a picker would leave it invisible.
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    auto picker = sys::Object::make<sys::ImagePicker>();
    picker->setSourceType(sys::ImagePickerSourceType::PhotoLibrary);
    picker->setDelegate(std::dynamic_pointer_cast<sys::ImagePickerDelegate>(shared_from_this()));
    sys::Animation::animate(0.2, [this] { setAlpha(0); });
    navigator->presentViewController(picker, true);
}

void PrivatePhotoView::didFinishPicking(sys::ImagePicker&, const sys::ImagePickerMediaInfo& info) {
    // The edited version wins when there is one. With no image at all nothing is uploaded, yet the
    // panel still comes back.
    const sys::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
    if (image) uploadImage(image);
    sys::Animation::animate(0.5, [this] { setAlpha(1); });
    if (const auto navigator = AppDelegate::currentRootNavigator())
        navigator->dismissViewControllerAnimated(true);
}

void PrivatePhotoView::didCancel(sys::ImagePicker&) {
    sys::Animation::animate(0.5, [this] { setAlpha(1); });
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    navigator->dismissViewControllerAnimated(true, [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) self->setHidden(false);
    });
}

void PrivatePhotoView::uploadImage(const sys::ImagePtr& image) {
    char time[64];
    // %lf writes six decimals: 1700000000.25 becomes "1700000000.250000".
    std::snprintf(time, sizeof time, "%lf", sys::RunLoop::main().date().secondsSince1970);
    startIndicator();
    sys::Dictionary params;
    // The upload is the man's own request: it carries his session like every other.
    params.set("token", UserCenter::currentUserAccessToken());
    setText(params, "uid", uid());
    params.set("time", std::string(time));
    setText(params, "goddess_uid", goddessID());
    const sys::Data jpeg = image->jpegData(kJpegQuality);
    // A strong pointer, unlike the weak ones of the list and deletion requests: the panel has to
    // live until the upload is answered, because uploadAnswered() may still owe the completion
    // after he closed it.
    const auto self = std::dynamic_pointer_cast<PrivatePhotoView>(shared_from_this());
    // The upload is this panel's save: a close meanwhile leaves the completion to its answer.
    saveSent();
    HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
        kAddPath, sys::Value(params),
        [jpeg](sys::MultipartFormData& form) {
            form.appendPart("photo", "photo", "image/jpeg", jpeg);
        },
        [self, image](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            self->stopIndicator();
            // Goes before uploadAnswered(), which decides by addArray_ and answersWithUploads_;
            // both can change here.
            self->uploaded(reply, image);
            self->uploadAnswered();
        },
        [self](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            self->stopIndicator();
            toastError(error);
            // A failed upload is an answer too: without this call saveSent() would lack its
            // counterpart and a closed panel would not complete.
            self->uploadAnswered();
        });
}

void PrivatePhotoView::uploaded(const sys::Value& reply, const sys::ImagePtr& image) {
    const sys::Value& data = reply["data"];
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) {
        GlobalConfig::showAlertViewWithMessage(kAddFailedMessage, 0);
        return;
    }
    auto entry = BaseModel::modelWithDictionary<PrivatePhotoModel>(*data.asDictionary());
    entry->setPhotoImage(image);
    entry->setIsEdit(isEdit_);
    writeCache(*entry);
    // Right behind the add entry: a size of 0 gives position 0, a size of 1 gives 1, which is the
    // end, and a size of 5 gives 1.
    const auto at = std::min<std::size_t>(albumArray_.empty() ? 0 : 1, albumArray_.size());
    albumArray_.insert(albumArray_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    refreshAlbum();
    addArray_.push_back(entry);
    // Taken after he closed the panel: the goddess hears of it.
    if (!isShown()) answersWithUploads_ = true;
}

void PrivatePhotoView::uploadAnswered() {
    saveAnswered();
    // While the panel is shown the completion is left to confirm() or a close; with another save
    // still under way, it is left to that one's answer.
    if (isShown() || isSaving()) return;
    if (answersWithUploads_) {
        answerWithUploads();
    } else {
        complete(true, sys::Value());
    }
}

void PrivatePhotoView::answerWithUploads() {
    // Deleted uploads have left addArray_ by now: three added and one of them deleted gives "2",
    // and one added and deleted ends like no upload.
    if (addArray_.empty()) {
        complete(true, sys::Value());
    } else {
        complete(false, sys::Value::dictionary({{"count", std::to_string(addArray_.size())}}));
    }
}

void PrivatePhotoView::writeCache(const PrivatePhotoModel& entry) {
    // The picture is filed under the same adjusted address, type 4, that PrivatePhotoCell asks for
    // when an entry has no picture of its own.
    if (entry.photo().empty() || !entry.photoImage()) return;
    sys::ImageCache::shared().storeImage(entry.photoImage(),
                                         imageUrlAdjustWithType(entry.photo(), 4));
}

void PrivatePhotoView::delPhoto(const sys::Notification& notification) {
    const auto entry = std::static_pointer_cast<const PrivatePhotoModel>(notification.object);
    // Compared by pointer, so an equal pid in another panel does not match. A null object is
    // turned away below.
    const auto held = std::find_if(albumArray_.begin(), albumArray_.end(),
                                   [&](const auto& model) { return model.get() == entry.get(); });
    // Another panel's photo, or one whose deletion is already on its way.
    if (!entry || held == albumArray_.end() || deleting_.contains(entry.get())) return;
    // Copied out of the vector: the iterator can dangle once the album changes, and the reply
    // comes later.
    const std::shared_ptr<PrivatePhotoModel> model = *held;
    // Set before the request goes out, so a second press sends no second one. The callbacks hold
    // the model, which keeps this raw pointer valid until they erase it; after a failure he can
    // try again.
    deleting_.insert(model.get());
    sys::Dictionary params;
    setText(params, "uid", uid());
    params.set("pid", model->pid());
    const auto self = weakPanel<PrivatePhotoView>();
    request(
        kDeletePath, HttpRequestEngine::kGet, sys::Value(params),
        [self, model](const sys::Value&) {
            if (const auto panel = self()) panel->deleted(model);
        },
        [self, model] {
            if (const auto panel = self()) panel->deleting_.erase(model.get());
        });
}

void PrivatePhotoView::deleted(const std::shared_ptr<PrivatePhotoModel>& entry) {
    deleting_.erase(entry.get());
    std::erase(albumArray_, entry);
    refreshAlbum();
    // A photo uploaded in this opening must leave the count too. One from the downloaded list is
    // not found here and changes nothing.
    const auto added = std::find_if(addArray_.begin(), addArray_.end(), [&](const auto& model) {
        return model->pid() == entry->pid();
    });
    if (added != addArray_.end()) addArray_.erase(added);
}

void PrivatePhotoView::edit() {
    // With one entry or none there is nothing to edit: for a man that one is the add entry.
    if (albumArray_.size() <= 1) return;
    // The new state is derived from the old isEdit_, so the flag flips after the loop; flipping it
    // inside would alternate the values.
    for (const auto& entry : albumArray_) entry->setIsEdit(!isEdit_);
    isEdit_ = !isEdit_;
    refreshAlbum();
}

void PrivatePhotoView::confirm() {
    if (!isMaleOfCurrentUser()) {
        cancle();
        return;
    }
    // With an upload still out the answer waits for it, and the flag makes uploadAnswered() report
    // the earlier additions even if that upload fails.
    if (isSaving()) {
        answersWithUploads_ = true;
    } else {
        answerWithUploads();
    }
    viewShow(false, true);
}
