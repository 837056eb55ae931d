#pragma once

#include "chat/SmsListRightCell.h"

namespace sys {
class CopyableLabel;
}

// A text message row: the bare text beside the avatar, copyable by a long press.
class SmsTextRightCell : public SmsListRightCell {
public:
    using SmsListRightCell::SmsListRightCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    const std::shared_ptr<sys::CopyableLabel>& contentLabel() const { return contentLabel_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::CopyableLabel> contentLabel_;
};
