/*
 * Feeds a collection view from two word lists, recent and hot. Whether historyArray_ is empty
 * decides the sections: with history, section 0 is recent and section 1 hot; without it, section 0
 * is hot. Counts, titles, sizes and taps ask isHistorySection, so they agree on this. Both ways of
 * changing the lists end in a reload, which needs the collection view made in afterInit. A tap
 * goes through wordAt and searchWord to the delegate.
 */
#include "goods/catalogue/SearchView.h"

#include "goods/catalogue/SearchHeaderView.h"
#include "goods/catalogue/SearchHistoryCell.h"
#include "goods/catalogue/SearchHotCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

namespace {

constexpr const char* kHotCell = "hotCell";
constexpr const char* kHistoryCell = "historyCell";
constexpr const char* kHeader = "headerView";
constexpr double kHeaderHeight = 28;

}  // namespace

SearchView::SearchView(sys::Rect frame) : BaseView(frame) {}

void SearchView::afterInit() {
    BaseView::afterInit();
    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    layout->setSectionInset({10, 15, 10, 15});
    layout->setHeaderReferenceSize({bounds().width(), kHeaderHeight});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    collectionView_ = std::make_shared<sys::CollectionView>(bounds(), layout);
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                         sys::AutoresizingFlexibleHeight);
    // Lets the panel be dragged even when the chips fit, so the delegate can still hear of
    // scrolling.
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->setBackgroundColor(sys::Color::rgb255(235, 235, 235));
    collectionView_->registerClass<SearchHotCell>(kHotCell);
    collectionView_->registerClass<SearchHistoryCell>(kHistoryCell);
    collectionView_->registerClassForSupplementaryViewOfKind<SearchHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeader);
    // The collection view needs shared pointers to this panel, which cannot be made while the
    // constructor runs; hence the setup here.
    const auto self = sys::sharedFrom(this);
    collectionView_->setDataSource(std::static_pointer_cast<sys::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<sys::CollectionViewDelegate>(self));
    addSubview(collectionView_);
}

void SearchView::setDataWithHistoryArray(std::vector<std::string> history,
                                         std::vector<std::string> hot) {
    historyArray_ = std::move(history);
    hotArray_ = std::move(hot);
    collectionView_->reloadData();
}

void SearchView::refreshHistory() {
    // Cleared before the read, so a missing or non-array value leaves no history and the recent
    // section disappears.
    historyArray_.clear();
    const sys::Value stored = sys::UserDefaults::standard().objectForKey(kHistoryKey);
    if (stored.isArray()) {
        for (const sys::Value& word : *stored.asArray()) {
            // Entries that are not strings are skipped, and the later words move up.
            if (word.isString()) historyArray_.push_back(word.asString());
        }
    }
    collectionView_->reloadData();
}

sys::Size SearchView::cellSizeOfWord(const std::string& word) const {
    // The font must match the 12 points set in SearchHistoryCell, or the words no longer fit their
    // chips. A word measuring 40 by 14 gives a 56 by 24 chip, whose ends the cell's corner radius
    // of 12 rounds fully.
    const sys::Size measured = sys::Font::measure(word, sys::Font::system(12), {1000, 10000});
    sys::Size size{measured.width + 16, measured.height + 10};
    const double widest = bounds().width() - 16;
    if (size.width > widest) size.width = widest;
    return size;
}

void SearchView::searchWord(const std::string& word) {
    // The delegate is a plain pointer the panel does not own, so it must outlive the panel or be
    // reset to null.
    if (delegate_) delegate_->searchViewSelectedWord(word);
}

std::int64_t SearchView::numberOfSectionsInCollectionView(sys::CollectionView&) {
    // The hot section is there even when both lists are empty; it then has no items.
    return hasHistory() ? 2 : 1;
}

std::int64_t SearchView::numberOfItemsInSection(sys::CollectionView&, std::int64_t section) {
    if (isHistorySection(section)) {
        // Only the display is cut: of 14 stored words 10 are shown, while historyArray() still
        // returns 14.
        return static_cast<std::int64_t>(std::min(historyArray_.size(), kShownHistory));
    }
    return static_cast<std::int64_t>(hotArray_.size());
}

std::string SearchView::wordAt(const sys::IndexPath& indexPath) const {
    const auto& words = isHistorySection(indexPath.section) ? historyArray_ : hotArray_;
    // The negative check comes first, because a negative row cast to size_t would become a huge
    // index.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= words.size()) return {};
    return words[static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<sys::CollectionViewCell> SearchView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const bool history = isHistorySection(indexPath.section);
    // The hot cell derives from SearchHistoryCell, so one cast and one setWord serve both kinds.
    auto cell = std::dynamic_pointer_cast<SearchHistoryCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(history ? kHistoryCell : kHotCell,
                                                              indexPath));
    if (cell) cell->setWord(wordAt(indexPath));
    return cell;
}

std::shared_ptr<sys::CollectionReusableView> SearchView::viewForSupplementaryElementOfKind(
    sys::CollectionView& collectionView, const std::string& kind, const sys::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<SearchHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeader, indexPath));
    if (header)
        header->label()->setText(isHistorySection(indexPath.section) ? kHistoryTitle : kHotTitle);
    return header;
}

sys::Size SearchView::sizeForItemAtIndexPath(sys::CollectionView&, sys::CollectionViewFlowLayout&,
                                             const sys::IndexPath& indexPath) {
    if (!isHistorySection(indexPath.section) &&
        (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= hotArray_.size())) {
        // Without this, a hot item outside the list would measure as an empty word and still get
        // the chip's padding.
        return {0, 0};
    }
    return cellSizeOfWord(wordAt(indexPath));
}

void SearchView::didSelectItemAtIndexPath(sys::CollectionView&, const sys::IndexPath& indexPath) {
    const std::string word = wordAt(indexPath);
    // An empty recent word is still passed on, whereas an empty hot word is ignored.
    if (isHistorySection(indexPath.section) || !word.empty()) searchWord(word);
}

void SearchView::scrollViewDidScroll(sys::ScrollView&) {
    if (delegate_) delegate_->searchViewDidScroll(*this);
}
