#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kits/Location.h"
#include "platform/kits/Placemark.h"
#include "platform/uikit/TableView.h"
#include "ui/TNBaseViewController.h"

// Posted after every successful profile save, with no object.
inline constexpr const char* kUserInfoUpdateNotification = "NOTI_USERINFO_UPDATE";

// The base of the profile editors: one row per field of the signed-in user, each opening its
// editor (text input, list picker, location, voice recorder, style grid); every finished edit
// is saved at once with a multipart "api/user/edit" whose reply replaces the signed-in user.
// Subclasses build their own rows and row actions and keep the table and the save.
class PersonalInfoModificationVC : public TNBaseViewController,
                                   public sys::TableViewDataSource,
                                   public sys::TableViewDelegate {
public:
    // A row: its title and the text shown for it.
    using InfoRow = std::pair<std::string, std::string>;

    static constexpr const char* kSavePath = "api/user/edit";
    static constexpr const char* kCellIdentifier = "InfoCell";
    static constexpr const char* kEmptyNickname = "昵称不能为空";
    static constexpr const char* kNoSignature = "还没有个性签名";
    // After a failed save, beside the text of a row whose edit is still pending.
    static constexpr const char* kUnsavedMark = "（未保存）";
    static constexpr const char* kNoDistrict = "获取地理位置失败";
    static constexpr const char* kNoLocation =
        "获取当前位置失败，请在[设置]->[隐私]中，打开定位服务！";

    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    std::vector<InfoRow>& infoArray() { return infoArray_; }
    // Changed fields under their request keys, waiting for a save.
    sys::Dictionary& editInfo() { return editInfo_; }
    // The file URL of a new voice introduction; after a save, the user's voice URL.
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }
    std::int64_t timeSpan() const { return timeSpan_; }
    void setTimeSpan(std::int64_t seconds) { timeSpan_ = seconds; }

    // A voice clip not yet saved goes with the editor.
    ~PersonalInfoModificationVC() override;

    // Title, empty edits and rows, then the grouped table over the view.
    void viewDidLoad() override;
    // The rows of the signed-in user; called again after every successful save.
    virtual void setupInfoArray();
    // The voice URL of the signed-in user becomes filePath.
    void initializeData() override;

    // Saves with nothing to do afterwards.
    void onEditFinished();
    // Saves the pending edits (nothing when there are none); `done` runs after a successful
    // save. Each save signs a fresh copy of the edits, so a failed save leaves them as they were
    // and marks their rows unsaved. One save at a time: edits finished while one is on its way
    // go out when it has answered, whether it succeeded or failed.
    void onEditFinishedSuccess(std::function<void()> done);

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

protected:
    // A row whose text is laid out in 14 points within 200 points, plus 40; at least 44.
    static double textRowHeight(const std::string& text);
    // A title-and-value cell of the table's reuse queue.
    std::shared_ptr<sys::TableViewCell> valueCell(sys::TableView& tableView, const InfoRow& row,
                                                  bool disclosure);
    // What every editor does with its result: the pending value, the row's new text, a reload
    // and a save (with `done` after it).
    void applyEdit(std::size_t row, const std::string& key, const sys::Value& value,
                   const std::string& shown, std::function<void()> done = nullptr);
    // Pushes a text input prefilled with `text`; `done` gets the trimmed result.
    void editText(const std::string& title, const std::string& text,
                  std::function<void(const std::string&)> done);
    // Pushes the list picker of `path`; `done` gets the first chosen entry's id and name.
    void pickFromList(const std::string& path, const std::string& title,
                      std::function<void(const std::string& id, const std::string& name)> done);
    // Locates the device; `take` reads the fix and its placemark and says whether it found
    // what it wanted there. Only the first answer counts; a failed fix, or one `take` found
    // nothing in, shows its message.
    void locatePlace(
        std::function<bool(const sys::Location& location, const sys::Placemark& placemark)> take);
    // Locates the device; `done` gets the district. Failures show their message.
    void locateDistrict(std::function<void(const std::string& district)> done);
    // Pushes the voice recorder; `done` gets the clip's file URL and whole seconds.
    void recordVoice(std::function<void(const std::string& path, std::int64_t seconds)> done);
    // A clip from the recorder becomes filePath and timeSpan; the clip it replaces before it
    // went up is removed.
    void takeClip(const std::string& path, std::int64_t seconds);
    // Pushes the style grid of the user's role in editing mode; after its save, row `row`
    // shows the signed-in user's style names.
    void editStyles(std::size_t row);
    // What a row shows of a stored text (`convertToString:`).
    static std::string shown(const std::string& text);
    // "<seconds>\"" for a voice introduction, "" without one.
    static std::string voiceText(const std::string& url, std::int64_t seconds);
    void push(const std::shared_ptr<sys::ViewController>& screen);

private:
    // `sentClip`: the voice clip's file URL when the save left.
    // The service's answer to a save, once the signed-in user holds what it carried.
    void saved(const sys::Dictionary& sent, const std::string& sentClip,
               const std::function<void()>& done);
    void saveFailed(const std::string& message);
    bool isPendingRow(std::size_t row) const;

    std::shared_ptr<sys::TableView> tableView_;
    std::vector<InfoRow> infoArray_;
    sys::Dictionary editInfo_;
    std::string filePath_;
    std::int64_t timeSpan_ = 0;
    // The row and shown text of each pending edit, by request key.
    std::map<std::string, std::pair<std::size_t, std::string>> pendingRows_;
    bool saving_ = false;
    bool saveQueued_ = false;
    std::function<void()> queuedDone_;
    bool unsaved_ = false;
};
