/*
 * Builds a fixed-height list row in code, with a picture, a tag cloud and an advice button, and
 * registers the builder under the cell's nib name. The table's item arrives in onReloadData, which
 * refills the picture and the cloud. Taps go the other way: button and cloud call the cell, which
 * passes them on to its delegate. The view tree owns the parts, while the cell keeps weak pointers
 * that the accessors lock.
 */
#include "feeds/OmnibusCell.h"

#include "feeds/OmnibusModel.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

TN_REGISTER_TABLE_CELL(OmnibusCell, TNTableViewCell);

// The comma expression registers the builder and yields true, so initializing this static is what
// makes the nib name loadable.
const bool OmnibusCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

std::vector<sys::ViewPtr> OmnibusCell::build(sys::Object*) {
    auto cell = std::make_shared<OmnibusCell>(sys::TableViewCellStyle::Default, kNibName);
    const double width = sys::TableViewCell::kDefaultWidth;
    cell->setFrame({0, 0, width, kHeight});
    cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const auto& content = cell->contentView();
    content->setBackgroundColor(sys::Color::rgb255(230, 230, 230));
    // Inset by 10 at the left, right and top but not at the bottom: 10 + 360 ends at the row's
    // 370, so the next row's top inset makes the gap.
    auto card = std::make_shared<sys::View>(sys::Rect{10, 10, width - 20, kHeight - 10});
    card->setBackgroundColor(sys::Color::whiteColor());
    content->addSubview(card);
    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width - 20, 280});
    photo->setContentMode(sys::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    card->addSubview(photo);
    cell->photoIV_ = photo;
    auto tags = std::make_shared<sys::View>(sys::Rect{0, 288, width - 110, 60});
    card->addSubview(tags);
    cell->tagsView_ = tags;
    auto cloud = sys::View::make<CircleTagsView>(tags->bounds());
    cloud->setDelegate(std::weak_ptr<CircleTagsViewDelegate>(cell));
    tags->addSubview(cloud);
    auto advice = std::make_shared<sys::Button>(sys::Rect{width - 104, 300, 76, 30});
    advice->setTitle(std::string("推荐给他"));
    advice->titleLabel()->setFont(sys::Font::system(13));
    advice->setTitleColor(sys::Color::whiteColor());
    advice->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    advice->layer().cornerRadius = 4;
    // The button lives inside the cell and keeps this handler; a strong pointer here would form a
    // cycle and the cell would not be freed.
    const std::weak_ptr<OmnibusCell> weakCell = cell;
    advice->addTarget(weakCell, sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto self = weakCell.lock()) self->onClickAdvice();
    });
    card->addSubview(advice);
    cell->adviceButton_ = advice;
    return {cell};
}

std::shared_ptr<OmnibusModel> OmnibusCell::omnibus() const {
    return std::dynamic_pointer_cast<OmnibusModel>(modelItem());
}

std::shared_ptr<OmnibusCellDelegate> OmnibusCell::cellDelegate() const {
    return std::dynamic_pointer_cast<OmnibusCellDelegate>(delegate());
}

// Relies on build having put the cloud in as the first subview of the tags view.
std::shared_ptr<CircleTagsView> OmnibusCell::tagsCloud() const {
    const auto tags = tagsView();
    if (!tags || tags->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<CircleTagsView>(tags->subviews().front());
}

void OmnibusCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto shown = std::dynamic_pointer_cast<OmnibusModel>(item);
    // An item of another type leaves the row as it was.
    if (!shown) return;
    if (const auto photo = photoIV()) {
        sys::setShowActivityIndicatorView(photo, true);
        sys::setImageWithURL(photo, shown->photo());
    }
    // A missing tag list is passed as an empty one, so a reused row isn't left with its former
    // words.
    if (const auto cloud = tagsCloud())
        cloud->setTagsArray(shown->tagsArray().value_or(std::vector<std::string>{}));
}

std::optional<double> OmnibusCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kHeight;
}

// Without a delegate of the right type the tap is dropped.
void OmnibusCell::onClickAdvice() {
    if (const auto listener = cellDelegate()) listener->OmnibusSelectAdvice(*this);
}

void OmnibusCell::CircleTagsViewSelectedTag(const std::string& tag) {
    if (const auto listener = cellDelegate()) listener->omnibusCellSelectTag(tag);
}
