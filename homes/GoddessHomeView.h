#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/TableView.h"
#include "ui/HomeToolsView.h"

namespace sys {
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys

// The goddess's side panel, slid in over her home: her card (avatar, nickname, star sign, VIP
// mark, completeness, tags, a heat bar with the service's texts, points and fans) above a menu
// of five rows. The card leads to her profile page, the points mall and her fans; the menu to
// the invitation, customer service, about, the store page and settings.
class GoddessHomeView : public HomeToolsView,
                        public sys::TableViewDataSource,
                        public sys::TableViewDelegate {
public:
    static constexpr const char* kNibName = "GoddessHomeView";
    static constexpr const char* kCardPath = "api/user/nv_user_list";
    static constexpr const char* kUserInfoPath = "/api/user/get_userinfo";
    static constexpr const char* kCustomerServiceUserID = "31";
    static constexpr const char* kCustomerServiceEvent = "more_qa_click";
    static constexpr std::int64_t kRowCount = 5;
    // The bar's full length for 100 percent, in multiples of its base width.
    static constexpr std::int64_t kBarScale = 165;
    static constexpr double kBarAnimation = 2.0;

    explicit GoddessHomeView(sys::Rect frame);
    ~GoddessHomeView() override;

    void afterInit() override;
    void viewWillApper(bool animated) override;

    void userInfoUpdate();
    // Avatar, nickname and star sign from the signed-in user.
    void refreshView();
    // The card's texts and marks from the service.
    void requestData();
    // Rebuilds the tag cloud from the last reply's tags; a reply without tags keeps the old.
    void createStarView();
    void onClickHeader(sys::GestureRecognizer& recognizer);
    void onClickPoint(sys::GestureRecognizer& recognizer);
    // Left half (or exactly the middle): the points mall; right half: her fans.
    void onClickFunc(sys::GestureRecognizer& recognizer);

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    // What the card's taps act on, by their place in the funcView (tests and touches).
    void openPointMall();
    void openFunc(double x);

    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const sys::ViewPtr& card() const { return card_; }
    const std::string& pointUrl() const { return pointUrl_; }
    const sys::Value& tagsArray() const { return tagsArray_; }
    // The card's views by their tags (201 to 214, 301 to 303).
    sys::ViewPtr outlet(std::int64_t tag) const;
    std::shared_ptr<sys::Label> label(std::int64_t tag) const;

private:
    void initializeView() override;
    void initializeData() override;
    void showCard(const sys::Value& reply);
    void showPercentage(std::int64_t percent);
    void openCustomerService();

    std::shared_ptr<sys::TableView> tableView_;
    sys::ViewPtr card_;
    std::string pointUrl_;
    sys::Value tagsArray_;
};
