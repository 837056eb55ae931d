#pragma once

#include <memory>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/TNCollectionViewCell.h"

// A style of the style grid: its picture, a check mark in the picture's corner, its name.
class UserGuideStyleCell : public TNCollectionViewCell {
public:
    static constexpr double kWidth = 95;
    static constexpr double kHeight = 168;

    UserGuideStyleCell();

    static sys::Size cellSize() { return {kWidth, kHeight}; }

    const std::shared_ptr<sys::ImageView>& profileView() const { return profileView_; }
    const std::shared_ptr<sys::ImageView>& selectView() const { return selectView_; }
    const std::shared_ptr<sys::Label>& nameLabel() const { return nameLabel_; }

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // The check mark of the shown style's state.
    void refreshSelectedView();

private:
    void initializeView();

    std::shared_ptr<sys::ImageView> profileView_;
    std::shared_ptr<sys::ImageView> selectView_;
    std::shared_ptr<sys::Label> nameLabel_;
};
