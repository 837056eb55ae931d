#pragma once

#include "chat/SmsListCell.h"

// The avatar row of the other user's messages. A tap on the avatar opens the sender's profile.
class SmsListLeftCell : public SmsListCell {
public:
    using SmsListCell::SmsListCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void onTapAvatar();

protected:
    void afterInit() override;
};
