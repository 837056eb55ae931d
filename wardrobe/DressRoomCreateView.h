#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/TextField.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class Label;
}  // namespace sys
class DressRoomModelItem;

// The pop-up in which the goddess names a new fitting room: it slides down over her
// fitting-room tab, sends the name to the service and hands the created room to `block`.
// Touches on the field and the button are theirs; any other touch on the pop-up closes it.
class DressRoomCreateView : public QYAnimationView, public sys::TextFieldDelegate {
public:
    using Block = std::function<void(const std::shared_ptr<DressRoomModelItem>& room)>;

    static constexpr const char* kPath = "/api/fitting_room/install";
    static constexpr const char* kEmptyNameMessage = "名称不能为空哦";
    static constexpr const char* kNamePlaceholder = "试衣间名称";
    static constexpr const char* kCreateTitle = "创建";

    explicit DressRoomCreateView(sys::Rect frame);

    void initializeView() override;
    void initializeData() override;
    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;

    void resignFocus();
    bool textFieldShouldReturn(sys::TextField& textField) override;
    // Sends the typed name as it is (only an empty name is refused).
    void onClickCreate();

    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }

    const sys::ViewPtr& displayView() const { return displayView_; }
    const std::shared_ptr<sys::Label>& alphaView() const { return alphaView_; }
    const std::shared_ptr<sys::TextField>& titleTF() const { return titleTF_; }
    const std::shared_ptr<sys::Button>& createButton() const { return createButton_; }

protected:
    void afterInit() override;

private:
    void created(const sys::Value& reply);

    sys::ViewPtr displayView_;
    std::shared_ptr<sys::Label> alphaView_;
    std::shared_ptr<sys::TextField> titleTF_;
    std::shared_ptr<sys::Button> createButton_;
    Block block_;
};
