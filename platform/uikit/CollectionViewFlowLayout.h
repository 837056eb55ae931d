#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/CollectionViewLayoutAttributes.h"
#include "platform/uikit/Object.h"

namespace sys {

class CollectionView;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Lays a collection view's items out in lines, like text: each section has an optional header,
// its inset, lines of items filling the width (for vertical scrolling), and an optional footer.
// A line takes as many items as fit with the minimum interitem spacing between them; the free
// space is then shared evenly between its items (a lone item is centred) and items are
// centred vertically in their line. Lines are minimumLineSpacing apart. Sizes, insets and
// spacings come from the collection view's delegate when it is a
// CollectionViewDelegateFlowLayout (whose defaults answer this layout's own values), per
// index path or section. Horizontal scrolling is the same with the axes swapped: items fill
// columns top to bottom.
class CollectionViewFlowLayout : public Object {
public:
    CollectionViewFlowLayout() = default;

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets inset);
    // Only the height counts for vertical scrolling (the width for horizontal); zero: none.
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(Size size);
    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection direction);

    // The collection view using this layout, if any.
    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }
    // The next layout pass of the collection view computes everything again.
    void invalidateLayout();

    // Computes the frames from the collection view's counts, size and delegate.
    void prepareLayout(CollectionView& collectionView);
    Size collectionViewContentSize() const { return contentSize_; }
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const;
    // Cells and supplementary views whose frames meet `rect`, in section order.
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(Rect rect) const;

private:
    friend class CollectionView;

    struct SectionLayout {
        std::optional<Rect> header, footer;
        std::vector<Rect> items;
        Rect span;
    };

    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerReferenceSize_;
    Size footerReferenceSize_;
    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;

    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
    std::vector<SectionLayout> sections_;
    Size contentSize_;
};

}  // namespace sys
