#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/catalogue/GoodsAllCategoryView.h"
#include "platform/foundation/Value.h"
#include "summon/voice/RecordAudioStatus.h"
#include "ui/BaseView.h"

namespace sys {
class Control;
class Label;
}  // namespace sys
class GoodsCategory_first;
class GoodsCategory_second;
class QYBlackVoiceAnimationView;
class QYRecordView;
class RecordManager;

// Receives the request the man confirmed in the panel.
class MensDemandViewDelegate {
public:
    virtual ~MensDemandViewDelegate() = default;
    // A clothing label.
    virtual void mensSelectedWithDefaultTitle(const std::string& title) = 0;
    // A recording: the bytes of its file and its length in whole seconds.
    virtual void mensSelectedWithRecord(const sys::Data& data, const std::string& time) = 0;
    // The panel is being hidden (after a confirm too).
    virtual void mensDemandViewCancleSelected() {}
};

// The panel in which a man says what he wants before a summon: a clothing label picked from
// the category picker, or a short recorded voice request. It shows his daily quota, refuses a
// confirm once the quota is used up, and reports the request to its delegate (the summon
// flow). Its look is the interface file "MensDemandView"; it lies in the key window and
// slides up to show.
class MensDemandView : public BaseView, public GoodsAllCategoryViewDelegate {
public:
    static constexpr const char* kNibName = "MensDemandView";
    static constexpr std::int64_t kLabelConfirmTag = 101;
    static constexpr std::int64_t kRecordConfirmTag = 102;
    static constexpr double kStripSlideDuration = 0.3;
    static constexpr const char* kQuotaUsedMessage =
        "你今天的召唤次数已经用完，女神的帮助每天都有哦，明天继续吧~";
    // A kept recording whose file is gone or empty is never sent.
    static constexpr const char* kUnreadableRecordingMessage = "录音文件无法读取，请重新录音";

    // The panel of the interface file with `frame`; it loads the categories and the quota.
    static std::shared_ptr<MensDemandView> create(sys::Rect frame);

    MensDemandView() = default;

    void viewShow(bool show, bool animated);
    bool isShown() const { return shown_; }

    // ---- Actions of the interface file.
    // Checks the quota, then reports the label (tag 101) or the recording (tag 102) and hides.
    void onClickConfirm(sys::Control& sender);
    // Plays the recording; the strip's loudspeaker moves while it plays.
    void onClickPlayButton(sys::Control& sender);
    void bottomView_label_del();
    void bottomView_record_del();
    // A recording was kept: the strip with its length slides in.
    void recordStoped();

    void goodsAllCategoryViewSelectedItem(
        const std::shared_ptr<GoodsCategory_second>& item) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    // Taken off the window (the summon dropped at a logout, the window started over): a
    // recording of the panel's press ends with it.
    void didMoveToWindow() override;

    void setDelegate(std::weak_ptr<MensDemandViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<std::shared_ptr<GoodsCategory_first>>& clothingArray() const {
        return clothingArray_;
    }
    const std::vector<std::shared_ptr<GoodsCategory_second>>& hotArray() const { return hotArray_; }
    const std::string& callNumber() const { return callNumber_; }
    const std::string& callNumberMessage() const { return callNumberMessage_; }
    const std::string& callMessage() const { return callMessage_; }
    const std::shared_ptr<GoodsAllCategoryView>& categoryView() const { return categoryView_; }
    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }
    std::shared_ptr<sys::View> bottomView_default() const { return bottomView_default_.lock(); }
    const std::shared_ptr<sys::View>& bottomView_label() const { return bottomView_label_; }
    const std::shared_ptr<sys::View>& bottomView_record() const { return bottomView_record_; }
    std::shared_ptr<sys::Label> bottom_selectTItle() const { return bottom_selectTItle_.lock(); }
    std::shared_ptr<sys::Label> callNumberLabel() const { return callNumberLabel_.lock(); }
    std::shared_ptr<sys::Label> bottom_recordTime() const { return bottom_recordTime_.lock(); }
    std::shared_ptr<QYBlackVoiceAnimationView> bottom_recordVoice() const {
        return bottom_recordVoice_.lock();
    }
    std::shared_ptr<sys::Label> alphaView() const { return alphaView_.lock(); }
    const std::shared_ptr<RecordManager>& recordManager() const { return recordManager_; }
    // The overlay shown while a recording runs (in the panel only then).
    const std::shared_ptr<QYRecordView>& recordView() const { return recordView_; }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    void initializeBottomView();
    void createCategoryView();
    void downloadData();
    void refreshView();
    void selectDefaultLabelTitle(const std::string& title);
    // The current recording's bytes; none without a recording or a readable file.
    std::optional<sys::Data> getLocalRecord() const;
    void slideStripIn(const std::shared_ptr<sys::View>& strip);
    void slideStripOut(const std::shared_ptr<sys::View>& strip);
    void recordStatusChanged(RecordAudioStatus status);

    std::weak_ptr<MensDemandViewDelegate> delegate_;
    std::vector<std::shared_ptr<GoodsCategory_first>> clothingArray_;
    std::vector<std::shared_ptr<GoodsCategory_second>> hotArray_;
    std::string callNumber_;
    std::string callNumberMessage_;
    std::string callMessage_;
    std::shared_ptr<GoodsAllCategoryView> categoryView_;
    std::weak_ptr<sys::View> displayView_;
    std::weak_ptr<sys::View> bottomView_default_;
    std::shared_ptr<sys::View> bottomView_label_;
    std::shared_ptr<sys::View> bottomView_record_;
    std::weak_ptr<sys::Label> bottom_selectTItle_;
    std::weak_ptr<sys::Label> callNumberLabel_;
    std::weak_ptr<sys::Label> bottom_recordTime_;
    std::weak_ptr<QYBlackVoiceAnimationView> bottom_recordVoice_;
    std::weak_ptr<sys::Label> alphaView_;
    std::shared_ptr<RecordManager> recordManager_;
    std::shared_ptr<QYRecordView> recordView_;
    bool shown_ = false;
};
