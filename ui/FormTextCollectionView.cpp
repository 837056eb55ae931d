/*
 * Lays models out as a grid of chips in a sliding panel and turns a tap into a selection. Setting
 * the models stores them, sizes the collection view from the row count and reloads it; the
 * collection view then calls back here for counts, cells and sizes. The setters for chips per row,
 * gaps, insets and height bounds neither resize nor reload, so call them before setting the
 * models.
 */
#include "ui/FormTextCollectionView.h"

#include "ui/CommonModelItem.h"
#include "ui/FormTextCollectionCell.h"
#include "ui/FormTextView.h"
#include "ui/UIView_Frame.h"

namespace {

// Registration and dequeuing must use the same identifier.
const std::string kCellIdentifier = "FormTextCollectionCell";

}  // namespace

FormTextCollectionView::FormTextCollectionView(sys::Rect frame) : QYAnimationView(frame) {
    alphaView_ = std::make_shared<sys::View>(bounds());
    alphaView_->setBackgroundColor(sys::Color::black());
    alphaView_->setAlpha(0.5);
    alphaView_->setHidden(true);
    addSubview(alphaView_);

    collectionView_ = std::make_shared<sys::CollectionView>(
        bounds(), std::make_shared<sys::CollectionViewFlowLayout>());
    collectionView_->setBackgroundColor(sys::Color::whiteColor());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass<FormTextCollectionCell>(kCellIdentifier);
    addSubview(collectionView_);
}

// The hookup waits until here because a shared pointer to this object cannot be had while its
// constructor runs.
void FormTextCollectionView::afterInit() {
    QYAnimationView::afterInit();
    const auto self = sys::sharedFrom(this);
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
}

// The order matters: the height is computed from the stored models, and the reload then fills a
// grid of the right size.
void FormTextCollectionView::setModelsArray(std::vector<std::shared_ptr<CommonModelItem>> models) {
    models_ = std::move(models);
    setHeight(animationViewHeight());
    collectionView_->reloadData();
}

void FormTextCollectionView::setStringsArray(std::vector<std::string> strings) {
    strings_ = std::move(strings);
    std::vector<std::shared_ptr<CommonModelItem>> models;
    for (const std::string& text : strings_) {
        auto model = std::make_shared<CommonModelItem>();
        model->setName(text);
        models.push_back(std::move(model));
    }
    setModelsArray(std::move(models));
}

// Runs for taps and for calls from code alike, so both reach the block. A null model clears the
// mark, and the block is then given null. A block that calls this method again would recurse.
void FormTextCollectionView::setSelModel(std::shared_ptr<CommonModelItem> model) {
    selModel_ = std::move(model);
    collectionView_->reloadData();
    if (selBlock_) selBlock_(selModel_);
}

// The leading :: picks the free function; the bare name would find this one-argument member
// instead.
void FormTextCollectionView::setHeight(double height) {
    ::setHeight(*collectionView_, height);
}

double FormTextCollectionView::animationViewHeight() const {
    const auto count = static_cast<std::int64_t>(models_.size());
    // Rounds up to whole rows: 7 chips at 3 per row give (7 + 2) / 3 = 3. The setter keeps
    // lineNumber_ at 1 or more, so the division is defined.
    const auto rows = static_cast<double>((count + lineNumber_ - 1) / lineNumber_);
    // Each row is counted with a gap, the last one too: by default 3 rows give 3 * 40 + 20 = 140.
    const double h =
        rows * (itemHeight_ + spaceSize_.height) + edgeInsets_.top + edgeInsets_.bottom;
    if (h < minHeight()) return minHeight();
    if (h > maxHeight()) return maxHeight();
    return h;
}

double FormTextCollectionView::maxHeight() const {
    if (maxheight_ > 0) return maxheight_;
    // Five rows have four gaps between them, so one is taken off: 5 * 40 + 20 - 10 = 210 by
    // default.
    return (itemHeight_ + spaceSize_.height) * 5 + edgeInsets_.top + edgeInsets_.bottom -
           spaceSize_.height;
}

double FormTextCollectionView::minHeight() const {
    if (minheight_ > 0) return minheight_;
    return itemHeight_ + edgeInsets_.top + edgeInsets_.bottom;
}

void FormTextCollectionView::viewDidApper(bool animated) {
    QYAnimationView::viewDidApper(animated);
    alphaView_->setHidden(false);
}

void FormTextCollectionView::viewWillDisapper(bool animated) {
    QYAnimationView::viewWillDisapper(animated);
    alphaView_->setHidden(true);
}

std::int64_t FormTextCollectionView::numberOfItemsInSection(sys::CollectionView&, std::int64_t) {
    return static_cast<std::int64_t>(models_.size());
}

std::shared_ptr<sys::CollectionViewCell> FormTextCollectionView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    // The static cast holds because this identifier is registered with FormTextCollectionCell.
    auto cell = std::static_pointer_cast<FormTextCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    FormTextView& chip = *cell->textView();
    // With its own touch handling off, the chip does not toggle itself and the tap is left to the
    // grid.
    chip.setEnableTouch(false);
    const auto index = static_cast<std::size_t>(indexPath.item());
    if (index < models_.size()) {
        const auto& model = models_[index];
        chip.setText(model->name());
        // The sample is read whenever a cell is filled, so a new sample shows only after the next
        // reload.
        if (exampView_) {
            chip.setFontSize(exampView_->fontSize());
            chip.setBgSelColor(exampView_->bgSelColor());
            chip.setFormColor(exampView_->formColor());
            chip.setCircle(exampView_->circle());
        }
        // Set for both outcomes, so a reused cell loses the mark of its former model. Models are
        // compared with isEqual, not by pointer.
        chip.viewIsSelected(selModel_ && selModel_->isEqual(*model));
    }
    return cell;
}

void FormTextCollectionView::didSelectItemAtIndexPath(sys::CollectionView&,
                                                      const sys::IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.item());
    if (index < models_.size()) setSelModel(models_[index]);
    // Hides the panel even when the index is past the models; the block has already been told by
    // then.
    viewShow(false, true);
}

sys::Size FormTextCollectionView::sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                                         sys::CollectionViewFlowLayout&,
                                                         const sys::IndexPath&) {
    const auto n = static_cast<double>(lineNumber_);
    // What is left after the insets and the n - 1 gaps is shared evenly: 320 wide with 4 per row
    // gives (320 - 20 - 30) / 4 = 67.5.
    const double w = (width(collectionView) - edgeInsets_.left - edgeInsets_.right -
                      spaceSize_.width * (n - 1)) /
                     n;
    return {w, itemHeight_};
}

sys::EdgeInsets FormTextCollectionView::insetForSectionAtIndex(sys::CollectionView&,
                                                               sys::CollectionViewFlowLayout&,
                                                               std::int64_t) {
    return edgeInsets_;
}

double FormTextCollectionView::minimumLineSpacingForSectionAtIndex(sys::CollectionView&,
                                                                   sys::CollectionViewFlowLayout&,
                                                                   std::int64_t) {
    return spaceSize_.height;
}

// Must match the gap used in the chip width above; a wider one would leave no room for the last
// chip of a row.
double FormTextCollectionView::minimumInteritemSpacingForSectionAtIndex(
    sys::CollectionView&, sys::CollectionViewFlowLayout&, std::int64_t) {
    return spaceSize_.width;
}
