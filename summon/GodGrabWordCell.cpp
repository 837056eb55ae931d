#include "summon/GodGrabWordCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "summon/GodGrabModel.h"

namespace {
constexpr double kWordBoxWidth = 66;
constexpr double kWordBoxHeight = 30;
}  // namespace

GodGrabWordCell::GodGrabWordCell(std::string reuseIdentifier)
    : GodGrabCell(std::move(reuseIdentifier)) {
    initializeView();
}

void GodGrabWordCell::initializeView() {
    const auto box =
        std::make_shared<sys::View>(sys::Rect{kRequestX, kRequestY, kWordBoxWidth, kWordBoxHeight});
    content_ = std::make_shared<sys::Label>(sys::Rect{15, 0, 0, kWordBoxHeight});
    content_->setFont(sys::Font::system(14));
    content_->setTextAlignment(sys::TextAlignment::Center);
    box->addSubview(content_);
    baseView()->addSubview(box);
}

void GodGrabWordCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    GodGrabCell::onReloadData(item);
    const auto summons = std::dynamic_pointer_cast<GodGrabModel>(item);
    if (!summons) return;
    // The label grows with the text; the box keeps its width and does not clip it.
    // "我想买" alone for an empty word; nothing for a summons without one.
    content_->setText(summons->hasWord() ? "我想买" + summons->word() : "");
    content_->sizeToFit();
    content_->setCenter({content_->center().x, kWordBoxHeight / 2});
}
