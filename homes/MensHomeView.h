#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/TableView.h"
#include "ui/HomeToolsView.h"

namespace sys {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys

// The man's side panel, slid in over his home: his avatar, nickname, star sign and counters
// (profile completeness, goddesses, purchase records) above a short menu. The header leads to
// his profile page, his goddesses and his purchases; the menu to the invitation, about, the
// store page and settings; the exit button signs him out.
class MensHomeView : public HomeToolsView,
                     public sys::TableViewDataSource,
                     public sys::TableViewDelegate {
public:
    static constexpr const char* kNibName = "MensHomeView";
    static constexpr const char* kCountersPath = "api/user/boy_info";
    static constexpr const char* kRateEvent = "more_like_click";
    static constexpr std::int64_t kRowCount = 4;

    explicit MensHomeView(sys::Rect frame);
    ~MensHomeView() override;

    void afterInit() override;
    void viewWillApper(bool animated) override;

    // Fills the header from the signed-in user.
    void refreshView();
    // Asks the service for the counters.
    void requestData();
    void userInfoUpdate();
    // A tap on the header: the avatar's zone opens his profile page, the counters' left half
    // his goddesses, their right half his purchase records.
    void headerTap(sys::GestureRecognizer& recognizer);
    void onClickExit();

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    const sys::ViewPtr& headerView() const { return headerView_; }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<sys::ImageView>& headerIV() const { return headerIV_; }
    const std::shared_ptr<sys::ImageView>& constellationIV() const { return constellationIV_; }
    const std::shared_ptr<sys::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<sys::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<sys::Label>& clothesrackLabel() const { return clothesrackLabel_; }
    const std::shared_ptr<sys::Label>& buyLabel() const { return buyLabel_; }
    const std::shared_ptr<sys::Button>& exitButton() const { return exitButton_; }

private:
    void initializeView() override;
    void initializeData() override;
    void showCounters(const std::string& buys, const std::string& info, const std::string& girls);

    sys::ViewPtr headerView_;
    std::shared_ptr<sys::TableView> tableView_;
    std::shared_ptr<sys::ImageView> headerIV_;
    std::shared_ptr<sys::ImageView> constellationIV_;
    std::shared_ptr<sys::Label> nameLabel_;
    std::shared_ptr<sys::Label> infoLabel_;
    std::shared_ptr<sys::Label> clothesrackLabel_;
    std::shared_ptr<sys::Label> buyLabel_;
    std::shared_ptr<sys::Button> exitButton_;
};
