#pragma once

#include <memory>

#include "platform/uikit/CollectionViewCell.h"

namespace sys {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace sys
class GoddessSelectedModel;

// Told when the man ticks the goddess of a cell.
class GoddessSelectedCellDelegate {
public:
    virtual ~GoddessSelectedCellDelegate() = default;
    virtual void goddessSelectedCellSelectModel(
        const std::shared_ptr<GoddessSelectedModel>& model) = 0;
};

// One slot of the choice sheet: a goddess who answered (avatar, name, tick) or an empty slot
// still waiting ("召唤 . . ."). Laid out by the interface file "GoddessSelectedCell".
class GoddessSelectedCell : public sys::CollectionViewCell {
public:
    static constexpr const char* kNibName = "GoddessSelectedCell";
    static constexpr const char* kWaitingText = "召唤 . . .";

    GoddessSelectedCell() = default;

    // 90 x 105 points.
    static sys::Size cellSize() { return {90, 105}; }
    // Registers the interface file's builder (once per process).
    static void registerNib();

    // A goddess: her avatar, her name in black and the tick as she is ticked. Null (an empty
    // slot): the placeholder head, the waiting text in grey and no tick.
    void setValueForCell(const std::shared_ptr<GoddessSelectedModel>& slot);
    // The tick's action: unticks a ticked goddess, else asks the delegate to tick her.
    void onClickSel(sys::Control& sender);

    std::shared_ptr<sys::ImageView> headerIV() const { return headerIV_.lock(); }
    std::shared_ptr<sys::Label> name() const { return name_.lock(); }
    std::shared_ptr<sys::Button> selButton() const { return selButton_.lock(); }
    const std::shared_ptr<GoddessSelectedModel>& model() const { return model_; }
    void setDelegate(std::weak_ptr<GoddessSelectedCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::ImageView> headerIV_;
    std::weak_ptr<sys::Label> name_;
    std::weak_ptr<sys::Button> selButton_;
    std::shared_ptr<GoddessSelectedModel> model_;
    std::weak_ptr<GoddessSelectedCellDelegate> delegate_;
};
