#pragma once

#include <memory>

#include "account/PersonalInfoModificationVC.h"
#include "platform/uikit/ImagePicker.h"
#include "ui/AHKSlider.h"

// The last onboarding step of a new goddess ("完善资料"): the profile editor with her own rows
// (background picture, signature, city, voice, job, star sign, hobbies, style) and a completion
// bar that shows the service's "percentage" after each save. "确定" ends onboarding; no row is
// required, and there is no way back.
class UserGuideInfoModificationVC : public PersonalInfoModificationVC,
                                    public sys::ImagePickerDelegate {
public:
    static constexpr double kHeaderHeight = 80;
    static constexpr double kJpegQuality = 0.8;

    const std::shared_ptr<sys::View>& tableHeaderView() const { return tableHeaderView_; }
    const std::shared_ptr<AHKSlider>& progressView() const { return progressView_; }
    // The background picture picked during this visit.
    const sys::ImagePtr& selImage() const { return selImage_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initializeView() override;
    void setupInfoArray() override;
    // The bar from the signed-in user's percentage.
    void refreshPercentView();
    // Ends onboarding; every change was saved when it was made.
    void confirmButtonClicked();
    // The photo library, for the background picture.
    void imageViewClicked();

    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

private:
    // A row edit saved at once, with the bar refreshed after the save.
    void editRow(std::size_t row, const std::string& key, const std::string& value,
                 const std::string& shown);
    void photoSaved();

    std::shared_ptr<sys::View> tableHeaderView_;
    std::shared_ptr<AHKSlider> progressView_;
    sys::ImagePtr selImage_;
};
