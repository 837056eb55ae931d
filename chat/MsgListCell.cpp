#include "chat/MsgListCell.h"

#include "account/UserCenter.h"
#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/MsgListItem.h"
#include "chat/MsgListModel.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "ui/GlobalConfig.h"
#include "ui/NSDate_Category.h"
#include "ui/QYCircleImageView.h"

TN_REGISTER_TABLE_CELL(MsgListCell, TNTableViewCell);

// The interface file "MsgListCell".
struct MsgListCellNib {
    static std::vector<sys::ViewPtr> build(sys::Object*) {
        auto cell =
            sys::Object::make<MsgListCell>(sys::TableViewCellStyle::Default, MsgListCell::kNibName);
        cell->setFrame({0, 0, 320, MsgListCell::kRowHeight});
        cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
        const auto content = cell->contentView();

        auto avatar = sys::Object::make<QYCircleImageView>(sys::Rect{12, 10, 50, 50});
        content->addSubview(avatar);

        auto title = sys::Object::make<sys::Label>(sys::Rect{74, 13, 156, 20});
        title->setFont(sys::Font::system(15));
        title->setTextColor(sys::Color::rgb255(51, 51, 51));
        content->addSubview(title);

        auto time = sys::Object::make<sys::Label>(sys::Rect{230, 14, 78, 16});
        time->setFont(sys::Font::system(11));
        time->setTextColor(sys::Color::rgb255(153, 153, 153));
        time->setTextAlignment(sys::TextAlignment::Right);
        time->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
        content->addSubview(time);

        auto summary = sys::Object::make<sys::Label>(sys::Rect{74, 39, 234, 18});
        summary->setFont(sys::Font::system(13));
        summary->setTextColor(sys::Color::rgb255(136, 136, 136));
        summary->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        content->addSubview(summary);

        auto badge = sys::Object::make<sys::View>(sys::Rect{48, 6, 18, 18});
        badge->layer().cornerRadius = 9;
        badge->setClipsToBounds(true);
        badge->setHidden(true);
        auto number = sys::Object::make<sys::Label>(sys::Rect{0, 0, 18, 18});
        number->setFont(sys::Font::system(10));
        number->setTextColor(sys::Color::whiteColor());
        number->setTextAlignment(sys::TextAlignment::Center);
        badge->addSubview(number);
        content->addSubview(badge);

        auto line =
            sys::Object::make<sys::View>(sys::Rect{0, MsgListCell::kRowHeight - 0.5, 320, 0.5});
        line->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                  sys::AutoresizingFlexibleTopMargin);
        content->addSubview(line);

        cell->avatarImage_ = avatar;
        cell->titleLabel_ = title;
        cell->summaryLabel_ = summary;
        cell->timeLabel_ = time;
        cell->msgNumberLabel_ = number;
        cell->msgView_ = badge;
        cell->sepLineView_ = line;
        return {cell};
    }
};

namespace {

[[maybe_unused]] const bool msgListCellNibRegistered =
    (sys::Nib::registerBuilder(MsgListCell::kNibName, MsgListCellNib::build), true);

}  // namespace

std::optional<double> MsgListCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kRowHeight;
}

std::string MsgListCell::subTitleMessageByConversation(const sys::IMMessagePtr& message) {
    if (!message) return "";
    const auto bodies = message->bodies();
    if (bodies.empty()) return "";
    const sys::IMMessageBody& body = bodies.back();
    switch (body.type) {
        case sys::IMBodyType::Text:
            if (body.text.find("---[action]---") != std::string::npos) return "发来一个操作";
            if (body.text.find("---[url]---") != std::string::npos) return "发了一个链接";
            return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body.text);
        case sys::IMBodyType::Image:
            return "发了一张图片";
        case sys::IMBodyType::Video:
            return "发了一段视频";
        case sys::IMBodyType::Location:
            return "发了一个位置";
        case sys::IMBodyType::Voice:
            return "发了一段语音";
    }
    return "";
}

std::string MsgListCell::lastMessageTimeByConversation(const sys::IMConversation& conversation) {
    const auto latest = conversation.latestMessage();
    return latest ? formattedTimeFromTimeInterval(latest->timestamp()) : "";
}

std::int64_t MsgListCell::unreadMessageCountByConversation(
    const sys::IMConversation& conversation) {
    return conversation.unreadMessagesCount();
}

void MsgListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto row = std::dynamic_pointer_cast<MsgListItem>(item);
    if (!row || !row->conversation) return;
    // The list worked the row out off the main thread (MsgListModel::conversationsArray).

    if (const auto label = summaryLabel()) label->setText(row->info);
    if (const auto label = timeLabel()) label->setText(row->format_time);
    if (const auto avatar = avatarImage()) {
        avatar->setImageWithUrl(row->avatar, sys::Image::named("placeHolder_header"));
    }
    if (const auto label = titleLabel()) label->setText(row->nickname);

    const auto badge = msgView();
    const auto line = sepLineView();
    if (row->num < 1) {
        if (badge) badge->setHidden(true);
        if (line) line->setBackgroundColor(sys::Color::black());
    } else {
        const sys::Color pink = sys::Color::rgb255(255, 100, 165);
        if (const auto number = msgNumberLabel()) number->setText(std::to_string(row->num));
        if (badge) {
            badge->setHidden(false);
            badge->setBackgroundColor(pink);
        }
        if (line) line->setBackgroundColor(pink);
    }
}
