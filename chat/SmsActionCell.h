#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "chat/SmsPayloadRow.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "ui/QYCircleImageView.h"

// A goddess's tool request ("action" "1" size, "2" wanted clothing, "3" photos, "5" style) as a
// card with the tool's picture. A tap opens the tool's private-wardrobe form: the man's own,
// to fill in, on his phone; the man's, read-only, on hers. Rows are 100 high.
class SmsActionCellBase {
public:
    static constexpr double kHeight = 100;

    // The card picture of a request code; none for another code.
    static const char* pictureForType(const std::string& type);
    // Opens the form of `type` for the row's message and closes the chat's keyboard.
    static void openTool(const std::string& type, const MessageModel& item);
};

template <class Side, bool kRight>
class SmsActionCell : public Side, public SmsActionCellBase {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        type_ = MessageExt::stringForKey(payloadExt(item), MessageExt::kAction);
        const char* picture = pictureForType(type_);
        actionButton_->setImage(picture ? sys::Image::named(picture) : nullptr,
                                sys::ControlState::Normal);
        const sys::Rect avatar = this->avatar_->frame();
        actionButton_->setFrame(
            {kRight ? avatar.minX() - 5 - 150 : avatar.maxX() + 5, 25, 150, 60});
        setRowHeight(*this, kHeight);
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }
    void onActionButtonClicked() {
        if (const auto item = this->message()) openTool(type_, *item);
    }

    const std::string& type() const { return type_; }
    const std::shared_ptr<sys::Button>& actionButton() const { return actionButton_; }

protected:
    void afterInit() override {
        Side::afterInit();
        actionButton_ = addRowButton(*this, *this->contentView(), {},
                                     &SmsActionCell::onActionButtonClicked, "toolCard");
    }

private:
    std::shared_ptr<sys::Button> actionButton_;
    std::string type_;
};
