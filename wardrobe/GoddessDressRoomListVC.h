#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "homes/HomeTabRootVC.h"
#include "platform/uikit/Image.h"
#include "ui/TNBaseCollectionViewController.h"
#include "wardrobe/DressRoomCellDelegate.h"
#include "wardrobe/DressRoomHeaderViewDelegate.h"

namespace sys {
class Button;
}
class DressRoomCreateView;
class DressRoomModelItem;
class GodDRListModel;
class TitleSegmentView;

// The goddesses' fitting-room tab. "我的" lists her rooms under a header that opens her shop
// and her collection; there she creates rooms (a pop-up), deletes them in edit mode, gives a
// room without a picture one from her photo library and opens a room's goods. "粉丝" lists her
// fans' rooms. Each tab keeps its rooms and cursor while the other is shown, and every reply
// goes to the tab that asked for it.
class GoddessDressRoomListVC : public HomeTabRootVC<TNBaseCollectionViewController>,
                               public DressRoomCellDelegate,
                               public DressRoomHeaderViewDelegate {
public:
    static constexpr const char* kMinePath = "/api/fitting_room/index";
    static constexpr const char* kFansPath = "/api/fitting_room/init";
    static constexpr const char* kDeletePath = "/api/fitting_room/del";
    static constexpr const char* kUploadPath = "/api/fitting_room/save";
    static constexpr const char* kDeleteFailedMessage = "删除失败，请重试";
    static constexpr const char* kUploadQuestion = "是否上传试衣间头像";
    static constexpr const char* kUploadFailedMessage = "上传失败，请重试";
    static constexpr const char* kHeaderIdentifier = "DressRoomHeaderView";
    static constexpr double kIntroDelay = 2;

    GoddessDressRoomListVC();
    ~GoddessDressRoomListVC() override;

    // The tab shown: 0 "我的", 1 "粉丝".
    std::int64_t type() const { return type_; }
    bool isEdit() const { return isEdit_; }
    const std::shared_ptr<DressRoomCreateView>& DRCreateView() const { return createView_; }
    std::shared_ptr<GodDRListModel> listModel() const;
    const std::shared_ptr<sys::Button>& addButton() const { return addButton_; }
    const std::shared_ptr<sys::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<TitleSegmentView>& segmentView() const { return segmentView_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void onRequestSuccess(const std::shared_ptr<RequestOperation>& operation) override;
    void onRequestFail(const std::shared_ptr<RequestOperation>& operation, std::int64_t type,
                       const sys::Error& error) override;
    // The cache file of the page a reply holds: the tab and the cursor it was asked with.
    std::string cacheFileName() const override;

    void refreshViewWithIndex(std::int64_t index);
    // The reload the notifications ask for: the first page of the tab shown.
    void refreshView();
    void onClickAdd();
    void onClickEdit();
    void showIntrolView();

    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    sys::Size referenceSizeForHeaderInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;

    void dressRoomCellEditPhoto(DressRoomCell& cell) override;
    void dressRoomCellDelete(DressRoomCell& cell) override;
    void dressroomHeaderViewSelectedIndex(std::int64_t index) override;
    // Offers to upload a picture for the room, from the photo library.
    void dressroomPhotoChanged(const std::shared_ptr<DressRoomModelItem>& room,
                               const sys::IndexPath& indexPath);

private:
    std::shared_ptr<DressRoomModelItem> entryOfCell(DressRoomCell& cell);
    void openFanRoom(const DressRoomModelItem& entry);
    void uploadPicture(const std::string& roomID, const sys::ImagePtr& image);
    void pictureUploaded(const std::string& roomID, const sys::Value& reply);
    void roomDeleted(const std::string& roomID);
    void createdRoom(const std::shared_ptr<DressRoomModelItem>& room);
    void turnAddButton(bool showing);
    void scrollToTop();

    std::int64_t type_ = 0;
    bool isEdit_ = false;
    std::shared_ptr<DressRoomCreateView> createView_;
    std::uint64_t createViewObserver_ = 0;
    std::shared_ptr<sys::Button> addButton_;
    std::shared_ptr<sys::Button> editButton_;
    std::shared_ptr<TitleSegmentView> segmentView_;
    // The tab and cursor of the page request under way (or the last one).
    std::int64_t requestTab_ = 0;
    std::string requestPage_;
    // The fans' first page waits for a running request of "我的".
    bool fansPending_ = false;
};
