#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/TextField.h"
#include "ui/BaseView.h"

namespace sys {
class Label;
class ScrollView;
class TapGestureRecognizer;
struct Notification;
}  // namespace sys
class UserInfo;
class WSBulletView;
class WSImageAnimationView;

// The album tab of the goddess's chat tools panel: the man's photos (his avatar last) cycle in
// the picture area while the tag words he was given float across it; below, a field and up to
// two rows of suggested chips give him a new tag word. It reloads when he answers a photo
// request in the chat; the pictures shown stay until the new reply is there.
class GoddessPhotosView : public BaseView, public sys::TextFieldDelegate {
public:
    static constexpr const char* kPath = "/api/tools/barrage";
    static constexpr const char* kAddPath = "/api/tools/words_add";
    static constexpr const char* kTagPlaceholder = "给他打标签";
    static constexpr const char* kDuplicateToast = "已添加此标签";
    static constexpr const char* kAddedToast = "添加成功";
    static constexpr double kContentHeight = 350;
    static constexpr double kChipHeight = 20;
    static constexpr double kChipPadding = 10;
    static constexpr double kChipGap = 10;
    static constexpr int kChipRows = 2;

    explicit GoddessPhotosView(sys::Rect frame);
    void afterInit() override;

    const std::shared_ptr<UserInfo>& boyInfo() const { return boyInfo_; }
    // Keeps the man and loads his album.
    void setBoyInfo(std::shared_ptr<UserInfo> man);
    // Nothing without a man's id; a failed load changes nothing.
    void requestForPhotos();
    // Stops the animations, clears the picture area and loads again.
    void refreshView();
    // "NOTI_TOOS_RECEIVE_SUCCESS": a photo answer ("3") reloads.
    void completionPrivateTools(const sys::Notification& note);
    void startAniamtion();
    void stopAnimation();
    void resignTextField();
    // Gives him the word as it is; one he has already is toasted.
    void sendtagsForboy(const std::string& word);

    bool textFieldShouldReturn(sys::TextField& textField) override;
    void tap(sys::TapGestureRecognizer& recognizer);

    const std::vector<std::string>& albumArray() const { return albumArray_; }
    const std::vector<std::string>& tagArray() const { return tagArray_; }
    const std::vector<std::shared_ptr<sys::Label>>& wordsLabelArray() const {
        return wordsLabelArray_;
    }
    const std::shared_ptr<sys::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<sys::View>& displayView() const { return displayView_; }
    const std::shared_ptr<sys::TextField>& textField() const { return textField_; }
    const std::shared_ptr<sys::View>& wordsView() const { return wordsView_; }
    const std::shared_ptr<WSImageAnimationView>& imageAnitionView() const {
        return imageAnitionView_;
    }
    const std::shared_ptr<WSBulletView>& bulletView() const { return bulletView_; }

private:
    void showReply(const sys::Value& data);
    void setupDisplayView();
    void setupWordsViewWithTitles(const std::vector<std::string>& titles);
    void keyBoardDidShow(const sys::Notification& note);
    void keyBoardDidDisapper(const sys::Notification& note);
    void setLoading(bool loading);

    std::shared_ptr<UserInfo> boyInfo_;
    std::shared_ptr<sys::ScrollView> scrollView_;
    std::shared_ptr<sys::View> displayView_;
    std::shared_ptr<sys::TextField> textField_;
    std::shared_ptr<sys::View> wordsView_;
    std::vector<std::string> albumArray_;
    std::vector<std::string> tagArray_;
    std::vector<std::shared_ptr<sys::Label>> wordsLabelArray_;
    std::shared_ptr<WSImageAnimationView> imageAnitionView_;
    std::shared_ptr<WSBulletView> bulletView_;
};
