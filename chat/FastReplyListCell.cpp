/*
 * Builds the manager's row for the nib loader, fills it from its model item and passes button taps
 * on. A tap runs the closure on the button, which finds the cell again through a weak pointer; the
 * cell then looks for a FastReplyListCellDelegate behind its delegate and hands itself over. The
 * delegate therefore reads the reply from the cell. The builder registers itself during static
 * initialisation, so loading by name needs no further setup.
 */
#include "chat/FastReplyListCell.h"

#include "chat/FastReplyListCellDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "ui/CommonModelItem.h"

TN_REGISTER_TABLE_CELL(FastReplyListCell, TNTableViewCell);

namespace {

// The flexible left margin pins the button to the right edge while the title takes the extra
// width. In a 375 point row the edit button moves from 222 to 277 and the title grows from 206 to
// 261.
std::shared_ptr<sys::Button> rowButton(const std::string& title, sys::Rect frame,
                                       const sys::Color& colour) {
    auto button = sys::Object::make<sys::Button>(sys::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->titleLabel()->setFont(sys::Font::system(13));
    button->setTitleColor(colour, sys::ControlState::Normal);
    button->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    return button;
}

}  // namespace

// The interface file "FastReplyListCell".
struct FastReplyListCellNib {
    static std::vector<sys::ViewPtr> build(sys::Object*) {
        auto cell = sys::Object::make<FastReplyListCell>(sys::TableViewCellStyle::Default,
                                                         FastReplyListCell::kNibName);
        cell->setFrame({0, 0, 320, FastReplyListCell::kRowHeight});
        cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
        const auto content = cell->contentView();

        auto title = sys::Object::make<sys::Label>(sys::Rect{12, 8, 206, 59});
        title->setFont(sys::Font::system(13));
        title->setTextColor(sys::Color::rgb255(51, 51, 51));
        title->setNumberOfLines(3);
        title->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        content->addSubview(title);

        auto edit = rowButton("编辑", {222, 20, 44, 35}, sys::Color::rgb255(51, 51, 51));
        auto remove = rowButton("删除", {266, 20, 44, 35}, sys::Color::rgb255(255, 100, 165));
        // The cell's content view owns the buttons and they own these closures, so a strong
        // pointer to the cell would form a cycle that keeps it alive for good.
        const std::weak_ptr<FastReplyListCell> weakCell = cell;
        edit->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control& sender) {
            if (const auto c = weakCell.lock()) c->onClickEdit(sender);
        });
        remove->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control& sender) {
            if (const auto c = weakCell.lock()) c->onClickDel(sender);
        });
        content->addSubview(edit);
        content->addSubview(remove);

        auto line = sys::Object::make<sys::View>(
            sys::Rect{0, FastReplyListCell::kRowHeight - 0.5, 320, 0.5});
        line->setBackgroundColor(sys::Color::rgb255(230, 230, 230));
        line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
        content->addSubview(line);

        // These fields are weak; the content view keeps the controls alive, so they must already
        // be its subviews when the local pointers go.
        cell->titleLabel_ = title;
        cell->editButton_ = edit;
        cell->deleteButton_ = remove;
        return {cell};
    }
};

namespace {

[[maybe_unused]] const bool fastReplyListCellNibRegistered =
    (sys::Nib::registerBuilder(FastReplyListCell::kNibName, FastReplyListCellNib::build), true);

}  // namespace

void FastReplyListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto reply = std::dynamic_pointer_cast<CommonModelItem>(item);
    // The label is held weakly and may be absent; an item that is not a CommonModelItem empties
    // the text.
    if (const auto label = titleLabel()) label->setText(reply ? reply->name() : "");
}

void FastReplyListCell::onClickDel(sys::Control&) {
    // With no delegate, or one that does not implement the interface, the cast gives null and the
    // tap does nothing.
    if (auto listener = std::dynamic_pointer_cast<FastReplyListCellDelegate>(delegate())) {
        listener->fastReplyCellDel(*this);
    }
}

void FastReplyListCell::onClickEdit(sys::Control&) {
    if (auto listener = std::dynamic_pointer_cast<FastReplyListCellDelegate>(delegate())) {
        listener->fastReplyCellEdit(*this);
    }
}

std::optional<double> FastReplyListCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                    std::int64_t) {
    // The height is fixed whatever the text: 8 above the title, its 59 and 8 below make 75. Longer
    // replies are cut at the label's three lines.
    return kRowHeight;
}
