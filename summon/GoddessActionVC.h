#pragma once

#include <memory>
#include <string>
#include <vector>

#include "summon/CallView.h"
#include "summon/GoddessActionListView.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Control;
class GestureRecognizer;
class Label;
}  // namespace sys
class GoddessActionCallManager;
class GoddessActionModel;
class RecordPlayView;
class WSRotateView;

// The grab screen (抢单), presented over the goddess's current screen from her tab bar's
// button: the auto-grab switch, how many grabs she completed and how many summons men made,
// a banner of the men's current summons with the details of the one in view, and the entry
// to her call list. It reads its state once when it opens ("/api/tools/info") and changes only
// the auto-grab switch ("/api/tools/call_auto_new"). Its panel is the interface file
// "GoddessActionVC". A touch outside the panel or a downward swipe closes it.
class GoddessActionVC : public TNBaseViewController,
                        public GoddessActionListViewDelegate,
                        public CallViewDelegate {
public:
    static constexpr const char* kNibName = "GoddessActionVC";
    static constexpr const char* kInfoPath = "/api/tools/info";
    static constexpr const char* kSwitchPath = "/api/tools/call_auto_new";
    static constexpr const char* kNoticeText =
        "已开始抢单~\n不必等待，系统自动匹配。\n使用真人头像，抢单几率更高！";
    static constexpr const char* kRefusedText = "资料完成度不足，无法抢单，请先完善资料";
    static constexpr double kDimAlpha = 0.5;

    GoddessActionVC();
    ~GoddessActionVC() override;

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    // The goddesses' tab bar hides while the screen shows, and comes back when it goes unless
    // the screen closes towards a chat or her profile page.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // A right swipe does nothing here.
    void onRightSwipe() override;

    void requestAutograbStatus();
    // The counters and the switch from the model.
    void refreshView();
    // The switch and the auto-grab notice from the model's state.
    void refreshCallManager();
    void createRotateView();
    void createRotateView(const std::vector<std::string>& urls);
    // The details of the summons at the banner's page.
    void refreshRotateView(std::int64_t index);
    // Asks the service to switch auto-grab to the model's state; the reply confirms or undoes.
    void requestAutoGrabchanged();

    // The switch was tapped: the state flips and the service is asked.
    void callViewClicked() override;
    // The list entry: the call list slides in over the panel.
    void onClickNext(sys::Control& sender);
    // The call list opened a chat: the screen closes and the tab bar stays hidden.
    void goddessChatWithModel(const std::shared_ptr<GodGrabModel>& model) override;
    void close(sys::GestureRecognizer& recognizer);
    // A touch that ends outside the panel closes the screen.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<GoddessActionModel>& model() const { return model_; }
    const std::shared_ptr<GoddessActionCallManager>& callManager() const { return callManager_; }
    const std::shared_ptr<WSRotateView>& rotateView() const { return rotateView_; }
    const std::shared_ptr<RecordPlayView>& playView() const { return playView_; }
    // The auto-grab notice while it shows.
    const std::shared_ptr<sys::Label>& textlabel() const { return textlabel_; }
    bool showManagerView() const { return showManagerView_; }

    // Outlets of the interface file.
    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }
    std::shared_ptr<sys::View> photoDisplayView() const { return photoDisplayView_.lock(); }
    std::shared_ptr<sys::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
    std::shared_ptr<sys::Label> requestLabel() const { return requestLabel_.lock(); }
    std::shared_ptr<sys::Label> grabCountLabel() const { return grabCountLabel_.lock(); }
    std::shared_ptr<sys::View> callButtonView() const { return callButtonView_.lock(); }
    std::shared_ptr<sys::Label> allCountLabel() const { return allCountLabel_.lock(); }
    std::shared_ptr<sys::Label> mineCountLabel() const { return mineCountLabel_.lock(); }
    std::shared_ptr<sys::View> centerView() const { return centerView_.lock(); }
    std::shared_ptr<sys::View> bottomView() const { return bottomView_.lock(); }
    std::shared_ptr<sys::View> actionListView() const { return actionListView_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    // Closes the screen, animated; `towardsChat` keeps the tab bar hidden.
    void dismiss(bool keepTabBarHidden);
    void showRefusal(const std::string& message);
    void openOwnProfile();
    static void setTabBarHidden(bool hidden);

    std::shared_ptr<GoddessActionModel> model_;
    std::shared_ptr<GoddessActionCallManager> callManager_;
    std::shared_ptr<WSRotateView> rotateView_;
    std::shared_ptr<RecordPlayView> playView_;
    std::shared_ptr<sys::Label> textlabel_;
    bool showManagerView_ = false;

    std::weak_ptr<sys::View> displayView_;
    std::weak_ptr<sys::View> photoDisplayView_;
    std::weak_ptr<sys::Label> nicknameLabel_;
    std::weak_ptr<sys::Label> requestLabel_;
    std::weak_ptr<sys::Label> grabCountLabel_;
    std::weak_ptr<sys::View> callButtonView_;
    std::weak_ptr<sys::Label> allCountLabel_;
    std::weak_ptr<sys::Label> mineCountLabel_;
    std::weak_ptr<sys::View> centerView_;
    std::weak_ptr<sys::View> bottomView_;
    std::weak_ptr<sys::View> actionListView_;
};
