#pragma once

#include "chat/SmsListCell.h"

// The avatar row of the signed-in user's messages. A tap on the avatar opens the signed-in user's
// own profile.
class SmsListRightCell : public SmsListCell {
public:
    using SmsListCell::SmsListCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

protected:
    void afterInit() override;
};
