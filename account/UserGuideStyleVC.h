#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/catalogue/StyleModelItem.h"
#include "ui/TNBaseCollectionViewController.h"
#include "ui/TNListModel.h"

// The grid of the service's styles from which the signed-in user picks up to three, saved as
// the user's "kid". Without a block it is an onboarding step (no way back; a save moves
// onboarding on); with one it edits (a back button; a save calls the block and returns). Only
// the two role screens are made.
class UserGuideStyleVC : public TNBaseCollectionViewController {
public:
    using Block = std::function<void(const std::shared_ptr<StyleModelItem>& style)>;

    static constexpr const char* kListPath = "/api/home/kind_list";
    static constexpr const char* kSavePath = "api/user/edit";
    static constexpr const char* kTooMany = "最多选择三个哦";
    static constexpr std::size_t kMostPicks = 3;
    static constexpr double kBarHeight = 60;

    UserGuideStyleVC();

    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }

    // The grid and the first load, then initializeView and initializeData.
    void viewDidLoad() override;
    // In onboarding, the screen's analytics event on every appearance.
    void viewWillAppear(bool animated) override;
    // The title and the confirm bar along the bottom.
    void initializeView() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    // Picks or unpicks the style; a fourth pick is refused.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // The right swipe never leaves these screens.
    using TNBaseViewController::onRightSwipe;
    void onRightSwipe() override {}
    // Pops the screen in editing only.
    void navback() override;

    // The ids of the picked styles, in list order.
    std::vector<std::string> selectedItemsID() const;
    void onConfirmButtonClicked();

protected:
    // What the two role screens say and do differently.
    virtual std::string screenTitle() const = 0;
    virtual std::string nothingPickedMessage() const = 0;
    virtual std::string appearEvent() const = 0;
    // After a successful save in onboarding.
    virtual void moveOnboardingOn() = 0;

private:
    void saved();

    Block block_;
};
