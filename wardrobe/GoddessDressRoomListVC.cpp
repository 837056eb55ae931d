/*
 * Shows the goddess's own rooms and her fans' rooms in one collection view over one
 * GodDRListModel, with type_ naming the tab on screen. A request notes its tab and page in
 * requestTab_ and requestPage_; the reply handlers point the model at that tab while the base
 * class works, then back at type_. Creating, deleting and changing a picture edit the list of own
 * rooms in place instead of fetching it again. Replies to the last two find their room by id,
 * because the list may have changed in the meantime.
 */
#include "wardrobe/GoddessDressRoomListVC.h"

#include <algorithm>
#include <numbers>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/GoddessFansDressroomVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"
#include "ui/TitleSegmentView.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UIView_Animation.h"
#include "ui/WSImagePicker.h"
#include "ui/WhileAlive.h"
#include "wardrobe/DressRoomCell.h"
#include "wardrobe/DressRoomCreateView.h"
#include "wardrobe/DressRoomGoodsDisplayVC.h"
#include "wardrobe/DressRoomHeaderView.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/GodDRListModel.h"

SYS_REGISTER_CLASS(GoddessDressRoomListVC, TNBaseViewController);

namespace {

constexpr const char* kAddImage = "button_add";
constexpr const char* kEditImage = "icon_edit";
constexpr const char* kEditingImage = "icon_edit_h";
// The unread rooms' notice of the service.
constexpr const char* kDressroomUnread = "NOTI_DRESSROOM_UNREADER";
constexpr double kJpegQuality = 0.7;

// Does nothing for a null screen, so callers can pass the result of a failed lookup or cast
// straight in.
void pushOnRoot(const std::shared_ptr<sys::ViewController>& screen) {
    if (!screen) return;
    if (const auto navigator = AppDelegate::currentRootNavigator())
        navigator->pushViewController(screen, true);
}

// Digs the button out of the bar item, because hiding, turning and changing its image are done on
// the button itself. Gives null if the item is missing or its custom view is no button.
std::shared_ptr<sys::Button> barButton(const sys::BarButtonItem::Ptr& item) {
    return item ? std::dynamic_pointer_cast<sys::Button>(item->customView()) : nullptr;
}

}  // namespace

// The model name has to stay that of the class listModel() casts to; with another model the cast
// gives null, which the callers here dereference.
GoddessDressRoomListVC::GoddessDressRoomListVC() {
    setCellName("DressRoomCell");
    setModelName("GodDRListModel");
}

GoddessDressRoomListVC::~GoddessDressRoomListVC() {
    // The create view exists only once onClickAdd() has run, so there may be no observer to
    // remove.
    if (createView_) createView_->showProperty().removeObserver(createViewObserver_);
}

std::shared_ptr<GodDRListModel> GoddessDressRoomListVC::listModel() const {
    return std::dynamic_pointer_cast<GodDRListModel>(collectionViewModel());
}

void GoddessDressRoomListVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    // The order matters: initializeData() sets the tab in the screen and the model, and the first
    // request is built from that tab.
    initializeView();
    initializeData();
    requestData(0);
    if (GlobalConfig::isFirshShowIntroViewOfClass(className())) {
        // Runs the introduction after a delay, and not at all if the screen is gone by then.
        postAfterInSession(kIntroDelay, whileAlive<GoddessDressRoomListVC>(
                                            weak_from_this(), [](GoddessDressRoomListVC& self) {
                                                self.showIntrolView();
                                            }));
    }
}

void GoddessDressRoomListVC::initializeView() {
    // A tab's root: the tab bar leaves it, never a back button or a right swipe.
    setEnableRightSwipe(false);
    navigationItem()->setHidesBackButton(true);
    const auto weakSelf = weak_from_this();
    addButton_ = barButton(setBarButtonWithNormalImg(
        *this, kAddImage, kAddImage,
        whileAlive<GoddessDressRoomListVC>(
            weakSelf, [](GoddessDressRoomListVC& self, sys::Control&) { self.onClickAdd(); }),
        2));
    editButton_ = barButton(setBarButtonWithNormalImg(
        *this, kEditImage, kEditImage,
        whileAlive<GoddessDressRoomListVC>(
            weakSelf, [](GoddessDressRoomListVC& self, sys::Control&) { self.onClickEdit(); }),
        1));
    segmentView_ = sys::View::make<TitleSegmentView>(std::vector<std::string>{"我的", "粉丝"});
    // The segment's index doubles as the tab number: 0 for her rooms, 1 for the fans'.
    segmentView_->setBlock(whileAlive<GoddessDressRoomListVC>(
        weakSelf, [](GoddessDressRoomListVC& self, std::int64_t index) {
            self.refreshViewWithIndex(index);
        }));
    navigationItem()->setTitleView(segmentView_);
    collectionView()->registerClassForSupplementaryViewOfKind<DressRoomHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
}

void GoddessDressRoomListVC::initializeData() {
    setSupportPullUp(true);
    setSupportPullDown(true);
    setSupportCache(true);
    type_ = 0;
    // The screen and the model each hold the tab; outside the reply handlers the two must agree,
    // or the cells would come from the wrong list.
    listModel()->setType(0);
    // Each of these notices leads to a fresh first page of the tab then shown, not of both tabs.
    for (const char* name : {NOTI_DRESSROOM_COLLECTIONCHANGED, NOTI_GOODS_COLLECTION_DELETE,
                             NOTI_GOODS_COLLECTION_ADD, kDressroomUnread}) {
        sys::NotificationCenter::defaultCenter().addObserver(
            weak_from_this(), name,
            whileAlive<GoddessDressRoomListVC>(
                weak_from_this(), [](GoddessDressRoomListVC& self, const sys::Notification&) {
                    self.refreshView();
                }));
    }
}

std::optional<HttpRequestTask> GoddessDressRoomListVC::makeRequestTaskWithType(std::int64_t type) {
    const auto model = listModel();
    // A refresh starts over without a cursor. With the tab's cursor at "3", type 0 sends an empty
    // "nextpage", while another type sends "3" and so continues the list.
    if (type == 0) model->nextPageOf(type_).clear();
    // Noted now because the user may switch tabs before the reply comes; the reply handlers and
    // cacheFileName() go by these two and not by type_.
    requestTab_ = type_;
    requestPage_ = model->nextPageOf(type_);
    HttpRequestTask task;
    task.requestUrl = type_ == GodDRListModel::kFans ? kFansPath : kMinePath;
    task.params = std::make_shared<sys::Dictionary>(
        sys::Dictionary{{"nextpage", GlobalConfig::convertToString(sys::Value(requestPage_))}});
    task.observer = weak_from_this();
    task.requestType = type;
    return task;
}

// The reply is read into the tab that asked for it, whichever tab is shown now.
void GoddessDressRoomListVC::onRequestSuccess(const std::shared_ptr<RequestOperation>& operation) {
    const auto model = listModel();
    // Say the fans' page was asked for and the user went back to her own rooms: requestTab_ is 1
    // and type_ is 0. The model is set to 1 so that parsing fills the fans' list, then returns to
    // 0.
    model->setType(requestTab_);
    TNBaseCollectionViewController::onRequestSuccess(operation);
    model->setType(type_);
    // Parsing left the inherited cursor at the value of the tab that asked; it has to follow the
    // tab shown.
    model->setNextPage(model->nextPageOf(type_));
    // Comes after the type is restored, so that the collection view counts and reads the rows of
    // the visible tab.
    reloadData();
    // Makes up for a fetch that refreshViewWithIndex() put off because a request was running. If
    // her own tab is shown by now, the flag stays set; if the fans' list has been filled
    // meanwhile, nothing more is asked.
    if (fansPending_ && type_ == GodDRListModel::kFans) {
        fansPending_ = false;
        if (model->fansArray().empty()) requestData(0);
    }
}

void GoddessDressRoomListVC::onRequestFail(const std::shared_ptr<RequestOperation>& operation,
                                           std::int64_t type, const sys::Error& error) {
    const auto model = listModel();
    // The same switch as on success: a kept page read in by the base handler must land in the tab
    // that asked for it.
    model->setType(requestTab_);
    TNBaseCollectionViewController::onRequestFail(operation, type, error);
    // A failed refresh shows the kept page, whose next page is not asked for: the tab pages on
    // only after a refresh comes through.
    if (type == 0) model->nextPageOf(requestTab_).clear();
    model->setType(type_);
    model->setNextPage(model->nextPageOf(type_));
    reloadData();
    // The postponed fans' fetch is owed after a failure too, since the request that blocked it is
    // over either way.
    if (fansPending_ && type_ == GodDRListModel::kFans) {
        fansPending_ = false;
        if (model->fansArray().empty()) requestData(0);
    }
}

// Page "2" of the fans gives a name ending in "page2typefans". With the tab in the name, the two
// lists don't overwrite each other's pages.
std::string GoddessDressRoomListVC::cacheFileName() const {
    return className() + "page" + requestPage_ + "type" +
           (requestTab_ == GodDRListModel::kFans ? "fans" : "mine");
}

void GoddessDressRoomListVC::refreshViewWithIndex(std::int64_t index) {
    if (index != 0 && index != 1) return;
    // A new room belongs to her own list, so the create view is closed on each switch; its
    // observer turns the add button back.
    if (createView_) createView_->viewShow(false, true);
    addButton_->setHidden(index != 0);
    editButton_->setHidden(index != 0);
    navigationItem()->setHidesBackButton(true);
    // The tab, the model's type and the inherited cursor change together, so that rows and further
    // paging belong to the same list.
    type_ = index;
    const auto model = listModel();
    model->setType(index);
    model->setNextPage(model->nextPageOf(index));
    // The fans' list is fetched on first sight and again while it is empty; a filled one is shown
    // as it is. Her own rooms need no such step, as viewDidLoad() asks for them.
    if (index == GodDRListModel::kFans && model->fansArray().empty()) {
        if (isLoading()) {
            // The running request is left alone; the reply handlers see this flag and start the
            // fetch once it has ended.
            fansPending_ = true;
        } else {
            requestData(0);
        }
    }
    reloadData();
    scrollToTop();
}

void GoddessDressRoomListVC::refreshView() {
    requestData(0);
    scrollToTop();
}

void GoddessDressRoomListVC::scrollToTop() {
    collectionView()->setContentOffset({0, 0}, false);
}

void GoddessDressRoomListVC::showIntrolView() {
    // The introduction is simply the create view sliding open, as if the add button had been
    // tapped.
    onClickAdd();
}

void GoddessDressRoomListVC::onClickAdd() {
    // Built on the first tap and kept afterwards, so later taps only show or hide it.
    if (!createView_) {
        sys::Rect frame = view()->bounds();
        // Parks the view one full height above the screen: with bounds 568 high it starts at y
        // -568.
        frame.origin.y -= frame.height();
        createView_ = sys::View::make<DressRoomCreateView>(frame);
        createView_->setDireciton(QYAnimationView::kDown);
        createView_->setBlock(whileAlive<GoddessDressRoomListVC>(
            weak_from_this(),
            [](GoddessDressRoomListVC& self, const std::shared_ptr<DressRoomModelItem>& room) {
                self.createdRoom(room);
            }));
        view()->addSubview(createView_);
        createViewObserver_ =
            createView_->showProperty().addObserver(whileAlive<GoddessDressRoomListVC>(
                weak_from_this(), [](GoddessDressRoomListVC& self, bool, bool showing) {
                    self.turnAddButton(showing);
                }));
    }
    // Toggles: the same button opens the view and closes it.
    createView_->viewShow(!createView_->show(), true);
}

void GoddessDressRoomListVC::turnAddButton(bool showing) {
    constexpr double kCross = std::numbers::pi / 4;
    // Opening turns the button from 0 to 45 degrees (pi / 4), closing turns it back from 45 to 0.
    animationWithType(*addButton_, 2, showing ? 0.0 : kCross, showing ? kCross : 0.0, 0.2, false,
                      nullptr);
}

// Puts the new room first without asking the service again. The room must not be null, because
// roomDeleted() and pictureUploaded() read the id of the entries unchecked.
void GoddessDressRoomListVC::createdRoom(const std::shared_ptr<DressRoomModelItem>& room) {
    auto& mine = listModel()->mineArray();
    mine.insert(mine.begin(), room);
    reloadData();
}

void GoddessDressRoomListVC::onClickEdit() {
    // Only her own rooms can be edited; the button is hidden on the fans' tab as well.
    if (type_ != 0) return;
    isEdit_ = !isEdit_;
    // The cells learn of the new mode in collectionViewInitWithCell(), so they have to be set up
    // again.
    reloadData();
    const auto image = sys::Image::named(isEdit_ ? kEditingImage : kEditImage);
    editButton_->setImage(image, sys::ControlState::Normal);
    // The same image for both states, so that the icon doesn't change while the button is pressed.
    editButton_->setImage(image, sys::ControlState::Highlighted);
}

void GoddessDressRoomListVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({0, 10, 45, 10});
    layout.setItemSize(DressRoomCell::cellSize());
}

void GoddessDressRoomListVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                        const sys::IndexPath&) {
    auto* room = dynamic_cast<DressRoomCell*>(&cell);
    if (!room) return;
    room->setDelegate(std::dynamic_pointer_cast<DressRoomCellDelegate>(shared_from_this()));
    // Set for each cell, since a reused one may come from the other tab or mode. isEdit_ outlasts
    // a visit to the fans' tab, hence the test of both conditions.
    room->setDelButtonHidden(!(type_ == 0 && isEdit_));
}

sys::Size GoddessDressRoomListVC::referenceSizeForHeaderInSection(sys::CollectionView&,
                                                                  sys::CollectionViewFlowLayout&,
                                                                  std::int64_t) {
    // An empty size leaves the fans' list without a header.
    if (type_ != 0) return {0, 0};
    return {view()->bounds().width(), DressRoomHeaderView::kHeight};
}

std::shared_ptr<sys::CollectionReusableView>
GoddessDressRoomListVC::viewForSupplementaryElementOfKind(sys::CollectionView& collectionView,
                                                          const std::string& kind,
                                                          const sys::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<DressRoomHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    if (!header) return nullptr;
    header->setDelegate(std::dynamic_pointer_cast<DressRoomHeaderViewDelegate>(shared_from_this()));
    const auto model = listModel();
    // Both entries are null until a first page of her own rooms has been read; the header then
    // shows its placeholders.
    header->onReoladDataWithSceneModel(model->myScene(), model->myCollection());
    return header;
}

void GoddessDressRoomListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto entry = std::dynamic_pointer_cast<DressRoomModelItem>(item);
    if (!entry) return;
    if (type_ == GodDRListModel::kFans) {
        openFanRoom(*entry);
        return;
    }
    auto screen = sys::ViewController::make<DressRoomGoodsDisplayVC>();
    screen->setModel(entry);
    pushOnRoot(screen);
    // Opening the room counts as reading its news. The mark is cleared only in the local entry,
    // and the reload takes it off the cell.
    if (entry->status() == 1) {
        entry->setStatus(0);
        reloadData();
    }
}

void GoddessDressRoomListVC::openFanRoom(const DressRoomModelItem& entry) {
    auto screen = sys::ViewController::make<GoddessFansDressroomVC>();
    // In the fans' list an entry's id serves as the user id of the room's owner.
    screen->setUid(entry.id());
    pushOnRoot(screen);
}

// Maps a cell back to its entry in the tab shown. Gives null when the cell has no index path, or
// when its row lies past the end of a list that has shrunk since the cell was drawn.
std::shared_ptr<DressRoomModelItem> GoddessDressRoomListVC::entryOfCell(DressRoomCell& cell) {
    const auto indexPath = collectionView()->indexPathForCell(cell);
    if (!indexPath) return nullptr;
    const auto& entries = listModel()->arrayOf(type_);
    const auto row = static_cast<std::size_t>(indexPath->row);
    return row < entries.size() ? entries[row] : nullptr;
}

// A touch on the picture has three outcomes: a fan's room opens, her own room with a picture opens
// as if its cell were selected, and her own room without one leads to the upload question.
void GoddessDressRoomListVC::dressRoomCellEditPhoto(DressRoomCell& cell) {
    const auto entry = entryOfCell(cell);
    if (!entry) return;
    if (type_ == GodDRListModel::kFans) {
        openFanRoom(*entry);
    } else if (!entry->photo().empty()) {
        // entryOfCell() returned an entry, so the cell has an index path and the optional can be
        // dereferenced.
        TNBaseTableViewControllerItemSelected(entry, *collectionView()->indexPathForCell(cell));
    } else {
        dressroomPhotoChanged(entry, *collectionView()->indexPathForCell(cell));
    }
}

void GoddessDressRoomListVC::dressRoomCellDelete(DressRoomCell& cell) {
    if (type_ != 0) return;
    const auto entry = entryOfCell(cell);
    if (!entry) return;
    startloading();
    // The reply acts on the room of that id in the list as it is then.
    const std::string roomID = entry->id();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kDeletePath, HttpRequestEngine::kGet, 0,
        sys::Value(sys::Dictionary{{"fid", GlobalConfig::convertToString(sys::Value(roomID))}}),
        shared_from_this(),
        ReplyScope<GoddessDressRoomListVC>(this).whileOwned(
            [roomID](GoddessDressRoomListVC& self, const std::shared_ptr<RequestOperation>&,
                     const sys::Value&) { self.roomDeleted(roomID); }),
        ReplyScope<GoddessDressRoomListVC>(this).whileOwned(
            [](GoddessDressRoomListVC& self, const std::shared_ptr<RequestOperation>&,
               const sys::Error&) {
                // The room stays in the list, as it is removed only after a successful reply.
                self.endLoading();
                GlobalConfig::showAlertViewWithMessage(kDeleteFailedMessage, 0);
            }));
}

void GoddessDressRoomListVC::roomDeleted(const std::string& roomID) {
    // Comes before the search, so the loading sign also ends when a refresh has already dropped
    // the room.
    endLoading();
    auto& mine = listModel()->mineArray();
    const auto found = std::find_if(mine.begin(), mine.end(),
                                    [&](const auto& entry) { return entry->id() == roomID; });
    if (found == mine.end()) return;
    // The row is worked out before erase(), which invalidates the iterator.
    const auto row = static_cast<std::int64_t>(found - mine.begin());
    mine.erase(found);
    // The collection view's rows must match the model after a deletion. With the fans' tab shown
    // its rows come from the other list, so only the model changes.
    if (type_ == 0) {
        collectionView()->deleteItemsAtIndexPaths({sys::IndexPath::forItem(row, 0)});
    }
}

void GoddessDressRoomListVC::dressroomHeaderViewSelectedIndex(std::int64_t index) {
    static constexpr const char* kScreens[] = {"GoddessGoodsVC", "GoddessCollectionListVC"};
    // Drops the 2 that a touch on the header's right edge can give, and keeps the index within the
    // two screen names.
    if (index != 0 && index != 1) return;
    pushOnRoot(std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController(kScreens[index])));
}

void GoddessDressRoomListVC::dressroomPhotoChanged(const std::shared_ptr<DressRoomModelItem>& room,
                                                   const sys::IndexPath&) {
    if (!room) return;
    const std::string roomID = room->id();
    const auto weakSelf = weak_from_this();
    // Holds the screen weakly and the room by its id, so an open question keeps neither alive.
    auto pick = [weakSelf, roomID] {
        const auto self = std::static_pointer_cast<GoddessDressRoomListVC>(weakSelf.lock());
        if (!self) return;
        WSImagePicker::showImagePickerWithType(
            sys::ImagePickerSourceType::PhotoLibrary, self->navigationController(),
            whileAlive<GoddessDressRoomListVC>(weakSelf, [roomID](GoddessDressRoomListVC& screen,
                                                                  const WSimagePickerModel& model) {
                // A cancelled choice or one without an image uploads nothing.
                if (model.completion == WSimagePickerModel::kPicked && model.image)
                    screen.uploadPicture(roomID, model.image);
            }));
    };
    auto alert =
        sys::View::make<sys::AlertView>("", kUploadQuestion, sys::AlertButton{"取消", nullptr},
                                        std::vector<sys::AlertButton>{{"确定", pick}});
    alert->show();
}

// Straight through the HTTP client: the form holds only "id", "token" and the picture.
void GoddessDressRoomListVC::uploadPicture(const std::string& roomID, const sys::ImagePtr& image) {
    startloading();
    // Encoded up front; the callback below keeps its own copy of the data for when the form is put
    // together.
    const sys::Data jpeg = image->jpegData(kJpegQuality);
    const sys::Dictionary form{{"id", GlobalConfig::convertToString(sys::Value(roomID))},
                               {"token", UserCenter::currentUserAccessToken()}};
    HttpRequestEngine::sharedInstance().manager().postMultipart(
        kUploadPath, sys::Value(form),
        [jpeg](sys::MultipartFormData& body) {
            body.appendPart("photo", "photo", "image/jpeg", jpeg);
        },
        // Sent past the request engine, the upload keeps the session rule itself.
        Session::current().bind(ReplyScope<GoddessDressRoomListVC>(this).whileOwned(
            [roomID](GoddessDressRoomListVC& self, const std::shared_ptr<sys::HttpOperation>&,
                     const sys::Value& reply) { self.pictureUploaded(roomID, reply); })),
        Session::current().bind(ReplyScope<GoddessDressRoomListVC>(this).whileOwned(
            [](GoddessDressRoomListVC& self, const std::shared_ptr<sys::HttpOperation>&,
               const sys::Error&) {
                self.endLoading();
                GlobalConfig::showAlertViewWithMessage(kUploadFailedMessage, 0);
            })));
}

void GoddessDressRoomListVC::pictureUploaded(const std::string& roomID, const sys::Value& reply) {
    endLoading();
    const TNDataWrapper envelope = TNDataWrapper::dataWrapperWithObject(reply);
    const sys::Value data = envelope.getObjectForKey("data");
    // An error envelope keeps the room as it was.
    if (envelope.getIntegerForKey("errCode") != 200 ||
        !GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) {
        GlobalConfig::showAlertViewWithMessage(kUploadFailedMessage, 0);
        return;
    }
    // The reply describes the whole room, and the new entry replaces the old one without merging:
    // a field the reply leaves out ends up empty. The edit flag starts as false in a new entry and
    // is set again.
    auto room = BaseModel::modelWithDictionary<DressRoomModelItem>(*data.asDictionary());
    room->setCanEdit(true);
    auto& mine = listModel()->mineArray();
    // Searches by the id the upload was sent for, as rooms may have been added, deleted or
    // reloaded meanwhile. If the room is gone, the reply is dropped.
    const auto found = std::find_if(mine.begin(), mine.end(),
                                    [&](const auto& entry) { return entry->id() == roomID; });
    if (found == mine.end()) return;
    *found = std::move(room);
    reloadData();
}
