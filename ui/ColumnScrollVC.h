#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/ScrollView.h"
#include "ui/TNBaseViewController.h"

class TitleSegmentView;

// Base of the containers that show child screens side by side, one page each, with a row of
// titles as the navigation bar's title view: a swipe between the pages moves the bar under
// the titles, a tap on a title scrolls to its page, and only the page shown scrolls to the top
// on a status-bar tap. Subclasses give the titles and the children.
class ColumnScrollVC : public TNBaseViewController, public sys::ScrollViewDelegate {
public:
    using Screens = std::vector<std::shared_ptr<sys::ViewController>>;

    // Hooks, asked once when the view loads; the base gives none.
    virtual std::vector<std::string> titleArray() { return {}; }
    virtual Screens vcArray() { return {}; }
    // Every selection of a page, the first one at creation included; empty in the base.
    virtual void titleViewSelectedIndex(std::int64_t index) { (void)index; }

    void viewDidLoad() override;
    // The content never scrolls vertically: its height is the scroll view's.
    void viewWillAppear(bool animated) override;

    // Builds the title row and the paged scroll view, then lays the children out.
    void setupView();
    // Lays the children out, one page each, and selects the first.
    void setupdisplayVC();
    // The title row's block: the page, its scroll-to-top, then the hook.
    void titleViewClicked(std::int64_t index);
    // Scrolls, animated, to the page; nothing for a page past the content.
    void showVCAtIndex(std::int64_t index);
    // Only the page's list (a paged table screen) scrolls to the top on a status-bar tap.
    void setScrollToTopAtIndex(std::int64_t index);

    // The page where a swipe ended is selected on the title row.
    void scrollViewDidEndDecelerating(sys::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(sys::ScrollView& scrollView, bool willDecelerate) override;

    // Gives the container the height of the screen less the navigation bar, a tab bar of
    // `barHeight` and 10 points, and its pages the same height. Meant for viewDidLayoutSubviews:
    // the layout it starts does not come back here.
    void fitPagesAboveTabBar(double barHeight);

    const std::shared_ptr<sys::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<TitleSegmentView>& titleView() const { return titleView_; }
    const Screens& children() const { return vcArray_; }

private:
    void selectShownPage();

    std::shared_ptr<sys::ScrollView> scrollView_;
    Screens vcArray_;
    std::shared_ptr<TitleSegmentView> titleView_;
    bool fittingPages_ = false;
};
