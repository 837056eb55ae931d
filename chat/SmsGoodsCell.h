#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "chat/SmsPayloadRow.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"

// The goods rows: a goddess's picks for a man ("action" "4", "看看我帮你挑的N件衣服" with the
// count large) or a man's liked goods ("finish" "4", the message's own text), on a card
// picture. A tap opens the picks for review (a man) or the man's recommended list (a goddess),
// for the other user of the message. Rows are 100 high.
class SmsGoodsCellBase {
public:
    static constexpr double kHeight = 100;
    // "看看我帮你挑的%@件衣服"
    static constexpr const char* kPicksPrefix = "看看我帮你挑的";
    static constexpr const char* kPicksSuffix = "件衣服";

    // The picks text for a "goods" list: its number of parts split at ",", with the number's
    // digits in the bold 20-point font over bold 12-point white text.
    static sys::AttributedString picksText(const std::string& goods);
    // Whether the message is a man's liked goods (else a goddess's picks).
    static bool isLikedGoods(const MessageModel& item);
    // Pushes the screen a tap on the row opens.
    static void openGoods(const MessageModel& item);
};

template <class Side, bool kRight>
class SmsGoodsCell : public Side, public SmsGoodsCellBase {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        const auto model = std::dynamic_pointer_cast<MessageModel>(item);
        if (!model) return;
        const bool liked = isLikedGoods(*model);
        const char* picture = liked ? (kRight ? "ActionGoods02_left" : "ActionGoods02")
                                    : (kRight ? "ActionGoods_left" : "ActionGoods");
        actionButton_->setImage(sys::Image::named(picture), sys::ControlState::Normal);
        if (liked) {
            textLabel_->setAttributedText(std::nullopt);
            textLabel_->setText(model->content);
        } else {
            textLabel_->setAttributedText(
                picksText(MessageExt::stringForKey(payloadExt(item), MessageExt::kGoods)));
        }
        setRowHeight(*this, kHeight);
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }
    void onActionButtonClicked() {
        if (const auto item = this->message()) openGoods(*item);
    }

    const std::shared_ptr<sys::Button>& actionButton() const { return actionButton_; }
    const std::shared_ptr<sys::Label>& textLabel() const { return textLabel_; }

protected:
    void afterInit() override {
        Side::afterInit();
        const sys::Rect avatar = this->avatar_->frame();
        actionButton_ =
            addRowButton(*this, *this->contentView(),
                         {kRight ? avatar.minX() - 5 - 190 : avatar.maxX() + 5, 10, 190, 65},
                         &SmsGoodsCell::onActionButtonClicked, "goodsCard");

        textLabel_ =
            sys::View::make<sys::Label>(kRight ? sys::Rect{avatar.minX() - 15 - 152, 31, 152, 30}
                                               : sys::Rect{avatar.maxX() + 15, 31, 155, 30});
        textLabel_->setFont(sys::Font::boldSystem(12));
        textLabel_->setTextColor(sys::Color::whiteColor());
        textLabel_->setTextAlignment(kRight ? sys::TextAlignment::Left
                                            : sys::TextAlignment::Center);
        this->contentView()->addSubview(textLabel_);
    }

private:
    std::shared_ptr<sys::Button> actionButton_;
    std::shared_ptr<sys::Label> textLabel_;
};
