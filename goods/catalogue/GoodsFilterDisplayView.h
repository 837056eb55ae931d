#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/BaseView.h"

class GoodsFilterView;
class GoodsFilterViewDelegate;

// The holder of a goods filter panel, laid over the whole window: it slides the panel in
// from the right over a dimmed strip, and loads the panel's options when it opens on a
// category other than the one the panel holds. Made with sys::View::make.
class GoodsFilterDisplayView : public BaseView {
public:
    static constexpr double kStripWidth = 70;

    explicit GoodsFilterDisplayView(sys::Rect frame);

    // The panel's delegate; the holder keeps none.
    void setDelegate(std::weak_ptr<GoodsFilterViewDelegate> delegate);
    // The category the next opening shows (one pending category for every holder).
    void setTmpTid(const std::string& tid);
    const std::string& customerID() const { return customerID_; }
    void setCustomerID(std::string id);
    void requestData();
    // Slides in (loading a new category's options) or out, by one holder height from where it
    // stands: owners alternate hides and shows, starting with a hide at creation.
    void viewShow(bool show, bool animated);
    // Whether the last call showed it.
    bool isShown() const { return shown_; }
    // A touch that ends on the dimmed strip hides the panel.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::View>& alphaView() const { return alphaView_; }
    const std::shared_ptr<GoodsFilterView>& filterView() const { return filterView_; }
    const std::optional<std::string>& tid() const { return tid_; }

    // The pending category shared by every holder.
    static std::string& pendingTid();

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::View> alphaView_;
    std::shared_ptr<GoodsFilterView> filterView_;
    std::string customerID_;
    std::optional<std::string> tid_;
    // Made where it shows: the owner's first call hides it.
    bool shown_ = true;
};
