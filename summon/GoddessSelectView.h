#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/View.h"
#include "summon/GoddessListCollectionView.h"

namespace sys {
class Button;
class Control;
class Label;
}  // namespace sys
class GoddessSelectedModel;

// Receives the goddess the man confirmed.
class GoddessSelectedViewDelegate {
public:
    virtual ~GoddessSelectedViewDelegate() = default;
    virtual void goddessSelectedWithGoddess(
        const std::shared_ptr<GoddessSelectedModel>& goddess) = 0;
};

// The sheet in which the man chooses among the goddesses who answered his summon: six slots
// (the answers in the order they were revealed, then waiting slots), a tick on at most one,
// and a confirm button that counts down the seconds left. Its look is the interface file
// "GoddessSelectView"; it lies in the key window and slides up to show.
class GoddessSelectView : public sys::View, public GoddessListCollectionViewDelegate {
public:
    static constexpr const char* kNibName = "GoddessSelectView";
    static constexpr std::size_t kSlots = 6;
    static constexpr const char* kNoChoiceMessage = "选择一位女神后才能召唤哦";

    // The sheet of the interface file with `frame`, its grid of six waiting slots and its
    // downward swipe.
    static std::shared_ptr<GoddessSelectView> create(sys::Rect frame);

    GoddessSelectView() = default;

    // The goddesses revealed so far (replacing the sheet's); the count label follows.
    void setDataArray(std::vector<std::shared_ptr<GoddessSelectedModel>> goddesses);
    // One more revealed goddess.
    void addNewGoddess(const std::shared_ptr<GoddessSelectedModel>& goddess);
    // The confirm button shows "确定（%lds）" with the seconds left.
    void setInvalidTime(std::int64_t seconds);
    // The first ticked goddess, if any.
    std::shared_ptr<GoddessSelectedModel> selectedModel() const;
    void viewShow(bool show, bool animated);
    bool isShown() const { return shown_; }

    // Reports the ticked goddess and hides the sheet, or asks for a choice.
    void onClickConfirm(sys::Control& sender);
    // A goddess's profile opened over the sheet: the sheet goes at once; the summon button
    // brings it back as it was.
    void goddessCellClick(const sys::IndexPath& indexPath) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    std::shared_ptr<sys::Label> goddessNumber() const { return goddessNumber_.lock(); }
    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }
    std::shared_ptr<sys::Label> alphaView() const { return alphaView_.lock(); }
    std::shared_ptr<sys::View> goddessListView() const { return goddessListView_.lock(); }
    std::shared_ptr<sys::Button> confirmButton() const { return confirmButton_.lock(); }
    const std::shared_ptr<GoddessListCollectionView>& collectionView() const {
        return collectionView_;
    }
    const std::vector<std::shared_ptr<GoddessSelectedModel>>& dataArray() const {
        return dataArray_;
    }
    void setDelegate(std::weak_ptr<GoddessSelectedViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    void createListView();
    // The six slots: the goddesses in order, then empty slots (null).
    std::vector<std::shared_ptr<GoddessSelectedModel>> formatDataArray() const;
    void showCount();

    std::weak_ptr<sys::Label> goddessNumber_;
    std::weak_ptr<sys::View> displayView_;
    std::weak_ptr<sys::Label> alphaView_;
    std::weak_ptr<sys::View> goddessListView_;
    std::weak_ptr<sys::Button> confirmButton_;
    std::shared_ptr<GoddessListCollectionView> collectionView_;
    std::vector<std::shared_ptr<GoddessSelectedModel>> dataArray_;
    std::weak_ptr<GoddessSelectedViewDelegate> delegate_;
    bool shown_ = false;
};
