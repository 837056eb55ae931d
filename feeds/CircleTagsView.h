#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"

class CircleTagsView;

// Hears taps on the words of a tag cloud.
class CircleTagsViewDelegate {
public:
    virtual ~CircleTagsViewDelegate() = default;
    virtual void CircleTagsViewSelectedTag(const std::string& tag) = 0;
};

// Short words as pill-shaped bubbles flowing left to right and wrapping into rows inside the
// view's frame (the cloud never scrolls, so rows that do not fit stay out of sight). Plain
// tags, or removable tags with a delete mark when showDelCircle is on; a tap on a tag tells the
// delegate its word and changes nothing.
class CircleTagsView : public sys::View,
                       public sys::CollectionViewDataSource,
                       public sys::CollectionViewDelegateFlowLayout {
public:
    explicit CircleTagsView(sys::Rect frame);

    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::vector<std::string>& tagsArray() const { return tagsArray_; }
    // Replaces the words and shows them at once.
    void setTagsArray(std::vector<std::string> tags);
    bool showDelCircle() const { return showDelCircle_; }
    // Takes effect with the next words: owners set it first.
    void setShowDelCircle(bool show) { showDelCircle_ = show; }
    std::shared_ptr<CircleTagsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CircleTagsViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;

protected:
    void afterInit() override;

private:
    // The word of an item; none past the end.
    const std::string* wordAt(const sys::IndexPath& indexPath) const;

    std::shared_ptr<sys::CollectionView> collectionView_;
    std::vector<std::string> tagsArray_;
    bool showDelCircle_ = false;
    std::weak_ptr<CircleTagsViewDelegate> delegate_;
};
