#pragma once

#include "chat/SmsListLeftCell.h"

namespace sys {
class ImageView;
}

// A picture message row: the bare picture under the time label; a tap opens it full screen.
class SmsImageLeftCell : public SmsListLeftCell {
public:
    using SmsListLeftCell::SmsListLeftCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    void onClickImage();

    const std::shared_ptr<sys::ImageView>& pictureView() const { return imageView_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::ImageView> imageView_;
};
