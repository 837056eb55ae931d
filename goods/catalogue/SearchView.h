#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "ui/BaseView.h"

class SearchView;

// Hears the search panel.
class SearchViewDelegate {
public:
    virtual ~SearchViewDelegate() = default;
    virtual void searchViewDidScroll(SearchView& view) = 0;
    virtual void searchViewSelectedWord(const std::string& word) = 0;
};

// The panel of the goods search before anything is typed: the recent words (at most ten shown)
// and the service's hot words as chips; a chip hands its word to the delegate.
class SearchView : public BaseView,
                   public sys::CollectionViewDataSource,
                   public sys::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kHistoryKey = "history";
    static constexpr std::size_t kShownHistory = 10;
    static constexpr const char* kHistoryTitle = "最近搜索";
    static constexpr const char* kHotTitle = "热门搜素";

    explicit SearchView(sys::Rect frame);

    void setDataWithHistoryArray(std::vector<std::string> history, std::vector<std::string> hot);
    // Reads the stored recent words again.
    void refreshHistory();
    // The chip of a word: its measured size plus 16 by 10, at most the panel's width - 16 wide.
    sys::Size cellSizeOfWord(const std::string& word) const;
    void searchWord(const std::string& word);

    const std::vector<std::string>& historyArray() const { return historyArray_; }
    const std::vector<std::string>& hotArray() const { return hotArray_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    void setDelegate(SearchViewDelegate* delegate) { delegate_ = delegate; }

    std::int64_t numberOfSectionsInCollectionView(sys::CollectionView& collectionView) override;
    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;
    void scrollViewDidScroll(sys::ScrollView& scrollView) override;

protected:
    void afterInit() override;

private:
    bool hasHistory() const { return !historyArray_.empty(); }
    bool isHistorySection(std::int64_t section) const { return hasHistory() && section == 0; }
    // The word at an item; "" outside the lists.
    std::string wordAt(const sys::IndexPath& indexPath) const;

    std::vector<std::string> historyArray_;
    std::vector<std::string> hotArray_;
    std::shared_ptr<sys::CollectionView> collectionView_;
    SearchViewDelegate* delegate_ = nullptr;
};
