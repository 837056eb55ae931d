/*
 * Shows a list of words through a collection view and serves as its data source and delegate.
 * setTagsArray stores the words and reloads; the collection view then asks back for the count, the
 * sizes and the cells, which are worked out from tagsArray_ and showDelCircle_ as they stand at
 * that moment. A tap takes the same path back: the index is turned into a word and handed to the
 * delegate.
 */
#include "feeds/CircleTagsView.h"

#include "feeds/CircleTagCell.h"
#include "feeds/CircleTagDelCell.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Label.h"

namespace {

// Each identifier is registered for one cell class and dequeued for that same class. The unchecked
// casts in cellForItemAtIndexPath depend on this pairing.
constexpr const char* kPlainCell = "CircleTagCell";
constexpr const char* kDelCell = "CircleTagDelCell";

}  // namespace

CircleTagsView::CircleTagsView(sys::Rect frame) : sys::View(frame) {
    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    layout->setScrollDirection(sys::CollectionViewScrollDirection::Vertical);
    layout->setSectionInset({0, 10, 0, 10});
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    collectionView_ = std::make_shared<sys::CollectionView>(bounds(), std::move(layout));
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                         sys::AutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(sys::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setScrollEnabled(false);
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->registerClass<CircleTagCell>(kPlainCell);
    collectionView_->registerClass<CircleTagDelCell>(kDelCell);
    addSubview(collectionView_);
}

// A shared pointer to this view cannot be had inside the constructor, so the wiring waits until
// here.
void CircleTagsView::afterInit() {
    sys::View::afterInit();
    const auto self = sys::sharedFrom(this);
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
}

void CircleTagsView::setTagsArray(std::vector<std::string> tags) {
    tagsArray_ = std::move(tags);
    collectionView_->reloadData();
}

// The pointer leads into tagsArray_ and holds only until the words are replaced.
const std::string* CircleTagsView::wordAt(const sys::IndexPath& indexPath) const {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tagsArray_.size())
        return nullptr;
    return &tagsArray_[static_cast<std::size_t>(indexPath.row)];
}

std::int64_t CircleTagsView::numberOfItemsInSection(sys::CollectionView&, std::int64_t) {
    return static_cast<std::int64_t>(tagsArray_.size());
}

std::shared_ptr<sys::CollectionViewCell> CircleTagsView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const std::string* word = wordAt(indexPath);
    // An index outside the list still gets a cell, with an empty text.
    const std::string text = word ? *word : std::string();
    if (showDelCircle_) {
        auto cell = std::dynamic_pointer_cast<CircleTagDelCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kDelCell, indexPath));
        cell->label()->setText(text);
        sys::Rect frame = cell->label()->frame();
        // A reused cell keeps the label width of its former word, so the width is set at each use.
        // It is the word's width and not the cell's, which leaves the last 15 points to the mark.
        frame.size = {CircleTagDelCell::labelSizeOfWord(text).width, cell->bounds().height()};
        cell->label()->setFrame(frame);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CircleTagCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kPlainCell, indexPath));
    cell->label()->setText(text);
    cell->label()->setFrame(cell->bounds());
    return cell;
}

void CircleTagsView::didSelectItemAtIndexPath(sys::CollectionView&,
                                              const sys::IndexPath& indexPath) {
    const std::string* word = wordAt(indexPath);
    const auto listener = delegate();
    if (word && listener) listener->CircleTagsViewSelectedTag(*word);
}

sys::Size CircleTagsView::sizeForItemAtIndexPath(sys::CollectionView&,
                                                 sys::CollectionViewFlowLayout&,
                                                 const sys::IndexPath& indexPath) {
    const std::string* word = wordAt(indexPath);
    if (!word) return {0, 0};
    // The same flag picks the cell class above; size and class must agree, since a removable tag
    // is 15 points wider.
    return showDelCircle_ ? CircleTagDelCell::cellSizeOfWord(*word)
                          : CircleTagCell::cellSizeOfWord(*word);
}
