#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImagePicker.h"
#include "wardrobe/PrivateBaseView.h"

namespace sys {
class Label;
struct Notification;
}  // namespace sys
class PrivatePhotoModel;

// The private-wardrobe panel of his personal photos: the album, an add entry that uploads a
// photo from the library at once, deletion in edit mode. Its result counts the photos added
// during this opening and not deleted again; a goddess sees the album read-only as
// "他的个人照片".
class PrivatePhotoView : public PrivateBaseView,
                         public sys::CollectionViewDataSource,
                         public sys::CollectionViewDelegateFlowLayout,
                         public sys::ImagePickerDelegate {
public:
    static constexpr const char* kTitle = "我的个人照片";
    static constexpr const char* kReadOnlyTitle = "他的个人照片";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kEditTitle = "编辑";
    static constexpr const char* kListPath = "/api/tools/photo_list";
    static constexpr const char* kAddPath = "/api/tools/photo_add";
    static constexpr const char* kDeletePath = "/api/tools/photo_del";
    static constexpr const char* kAddFailedMessage = "添加照片失败";
    static constexpr const char* kNoLibraryLog = "没有检查到照片库";
    static constexpr const char* kCellIdentifier = "phptoCell";
    static constexpr double kSheetHeight = 360;
    static constexpr double kJpegQuality = 0.5;

    using PrivateBaseView::PrivateBaseView;

    const std::vector<std::shared_ptr<PrivatePhotoModel>>& albumArray() const {
        return albumArray_;
    }
    const std::vector<std::shared_ptr<PrivatePhotoModel>>& addArray() const { return addArray_; }
    bool isEdit() const { return isEdit_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<sys::Label>& title() const { return title_; }
    const std::shared_ptr<sys::Button>& editButton() const { return editButton_; }

    // Opens the photo library for the man (or says why it cannot).
    void addPhoto();
    // Uploads a picked picture; the album shows it first after the add entry.
    void uploadImage(const sys::ImagePtr& image);
    // A cell asked to delete its entry: only an entry of this album, once.
    void delPhoto(const sys::Notification& notification);
    // Turns the delete buttons on or off (with photos in the album).
    void edit();
    // The man answers with the number of photos added; anyone else closes. While an upload is
    // on its way the sheet slides out at once and the answer waits for the uploads.
    void confirm();
    void refreshAlbum();

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;

    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

protected:
    void afterInit() override;
    bool buildsViewsFirst() const override { return true; }
    void downloadData() override;
    void setupView() override;

private:
    void buildLayout();
    void uploaded(const sys::Value& reply, const sys::ImagePtr& image);
    // After an upload's answer: a panel closed meanwhile answers once none is on its way.
    void uploadAnswered();
    // (false, {"count"}) for the photos added during this opening, (true, none) for none.
    void answerWithUploads();
    void deleted(const std::shared_ptr<PrivatePhotoModel>& entry);
    static void writeCache(const PrivatePhotoModel& entry);

    std::vector<std::shared_ptr<PrivatePhotoModel>> albumArray_;
    std::vector<std::shared_ptr<PrivatePhotoModel>> addArray_;
    // Entries whose deletion is on its way.
    std::set<const PrivatePhotoModel*> deleting_;
    bool isEdit_ = false;
    // Closed while uploads were on their way, the panel counts them: by "确定", or by a touch
    // outside once one of them was taken.
    bool answersWithUploads_ = false;
    std::shared_ptr<sys::CollectionView> collectionView_;
    std::shared_ptr<sys::Label> title_;
    std::shared_ptr<sys::Button> editButton_;
};
