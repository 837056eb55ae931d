/*
 * Turns a collection view's counts and metrics into stored frames, then answers lookups from them.
 * The setters only mark the layout stale and ask the view for a layout pass; prepareLayout does
 * the work, walking the sections once with a running y and rebuilding the stored sections and the
 * content size. The attribute queries are const and read just those stored sections, so until
 * prepareLayout runs again they answer with the previous frames, or with nothing if it has never
 * run.
 */
#include "platform/uikit/CollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/uikit/CollectionView.h"

namespace sys {
namespace {

// Rounding slack when a line is filled exactly (10 + 145 + 10 + 145 + 10 = 320).
constexpr double kFitTolerance = 1e-6;

// A zero-size element meets a rect when its origin lies inside.
bool meets(const Rect& frame, const Rect& rect) {
    if (frame.width() > 0 && frame.height() > 0) return frame.intersects(rect);
    // A frame with either side zero is matched by its origin alone, so a 0 by 30 item is still
    // reported.
    return rect.contains(frame.origin);
}

}  // namespace

void CollectionViewFlowLayout::setItemSize(Size size) {
    // As in the other setters, the new value isn't compared with the old one, so setting an equal
    // size also invalidates.
    itemSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    minimumLineSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(EdgeInsets inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    scrollDirection_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::invalidateLayout() {
    // The old sections stay in place for queries until prepareLayout replaces them. With no
    // collection view attached, clearing the flag is all that happens.
    valid_ = false;
    if (auto view = collectionView()) view->setNeedsLayout();
}

// Computed as for vertical scrolling; horizontal scrolling swaps the axes going in and out.
void CollectionViewFlowLayout::prepareLayout(CollectionView& view) {
    const bool horizontal = scrollDirection_ == CollectionViewScrollDirection::Horizontal;
    auto swapSize = [&](Size s) { return horizontal ? Size{s.height, s.width} : s; };
    auto swapRect = [&](Rect r) {
        return horizontal ? Rect{r.y(), r.x(), r.height(), r.width()} : r;
    };
    // Left trades places with top and right with bottom, so in horizontal scrolling the left inset
    // becomes the space before the first column.
    auto swapInset = [&](EdgeInsets e) {
        return horizontal ? EdgeInsets{e.left, e.top, e.right, e.bottom} : e;
    };
    // Null when there is no delegate or it doesn't provide flow metrics; each metric below then
    // falls back to this layout's own value. The shared pointer also keeps the delegate alive
    // through the pass.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view.delegate());
    // The extent that lines fill, across the scroll direction: a 320 by 200 view gives 320 when
    // vertical and 200 when horizontal.
    const double width = horizontal ? view.bounds().height() : view.bounds().width();

    sections_.clear();
    double y = 0;
    const std::int64_t sectionCount = view.numberOfSections();
    for (std::int64_t s = 0; s < sectionCount; ++s) {
        SectionLayout section;
        const double top = y;
        const Size header = swapSize(flow ? flow->referenceSizeForHeaderInSection(view, *this, s)
                                          : headerReferenceSize_);
        // Without height the header stays empty and takes no space, so lookups report none.
        // Otherwise it spans the full width, ignoring the section inset and the width that was
        // asked for.
        if (header.height > 0) {
            section.header = swapRect({0, y, width, header.height});
            y += header.height;
        }
        const EdgeInsets inset =
            swapInset(flow ? flow->insetForSectionAtIndex(view, *this, s) : sectionInset_);
        const double lineSpacing =
            flow ? flow->minimumLineSpacingForSectionAtIndex(view, *this, s) : minimumLineSpacing_;
        const double interitem =
            flow ? flow->minimumInteritemSpacingForSectionAtIndex(view, *this, s)
                 : minimumInteritemSpacing_;
        const double available = width - inset.left - inset.right;
        // The insets are added even when the section has no items, so an empty section still takes
        // up top plus bottom.
        y += inset.top;

        const std::int64_t count = view.numberOfItemsInSection(s);
        std::vector<Size> sizes(count);
        for (std::int64_t i = 0; i < count; ++i) {
            sizes[i] =
                swapSize(flow ? flow->sizeForItemAtIndexPath(view, *this, {s, i}) : itemSize_);
        }
        section.items.resize(count);
        std::int64_t first = 0;
        while (first < count) {
            // Fill a line.
            std::int64_t end = first + 1;
            // The first item is accepted without a width check. An item wider than the line gets a
            // line of its own, and the outer loop moves forward each time.
            double used = sizes[first].width;
            // With 300 available, items of 145 and a minimum of 10, the second item brings the
            // total to 300 and fits; a third would need 455 and starts the next line.
            while (end < count &&
                   used + interitem + sizes[end].width <= available + kFitTolerance) {
                used += interitem + sizes[end].width;
                ++end;
            }
            double lineHeight = 0, itemsWidth = 0;
            for (std::int64_t i = first; i < end; ++i) {
                lineHeight = std::max(lineHeight, sizes[i].height);
                itemsWidth += sizes[i].width;
            }
            const std::int64_t n = end - first;
            // The minimum spacing only decides how many items fit; the real gap comes from what is
            // left over. Three items of 80 in 300 get (300 - 240) / 2 = 30 between them. The last
            // line is treated alike, so two such items there sit at opposite ends with a gap of
            // 140.
            const double gap = n > 1 ? (available - itemsWidth) / static_cast<double>(n - 1) : 0;
            // A lone item has no gap to absorb the free space, so half of it goes on each side. If
            // the item is wider than the line, the offset turns negative and it sticks out equally
            // at both ends.
            double x = n > 1 ? inset.left : inset.left + (available - sizes[first].width) / 2;
            for (std::int64_t i = first; i < end; ++i) {
                const Size size = sizes[i];
                section.items[i] =
                    swapRect({x, y + (lineHeight - size.height) / 2, size.width, size.height});
                x += size.width + gap;
            }
            y += lineHeight;
            first = end;
            // Spacing goes between lines only, so the bottom inset directly follows the last one.
            if (first < count) y += lineSpacing;
        }
        y += inset.bottom;

        const Size footer = swapSize(flow ? flow->referenceSizeForFooterInSection(view, *this, s)
                                          : footerReferenceSize_);
        if (footer.height > 0) {
            section.footer = swapRect({0, y, width, footer.height});
            y += footer.height;
        }
        // Runs from the section's top to below its footer, which lets
        // layoutAttributesForElementsInRect pass over a whole section with one test.
        section.span = swapRect({0, top, width, y - top});
        sections_.push_back(std::move(section));
    }
    contentSize_ = swapSize({width, y});
    valid_ = true;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const {
    // The size is cast to signed so that the comparison with the signed section index isn't done
    // in unsigned arithmetic.
    if (indexPath.section < 0 || indexPath.section >= static_cast<std::int64_t>(sections_.size())) {
        return std::nullopt;
    }
    const auto& items = sections_[indexPath.section].items;
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(items.size())) {
        return std::nullopt;
    }
    return CollectionViewLayoutAttributes{
        indexPath, CollectionElementCategory::Cell, {}, items[indexPath.row]};
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<std::int64_t>(sections_.size())) {
        return std::nullopt;
    }
    const SectionLayout& section = sections_[indexPath.section];
    // The last branch is a temporary, so the whole conditional yields a copy, and the const
    // reference keeps it alive until the function returns. A kind that is neither header nor
    // footer ends up empty here.
    const std::optional<Rect>& frame = kind == CollectionElementKindSectionHeader ? section.header
                                       : kind == CollectionElementKindSectionFooter
                                           ? section.footer
                                           : std::optional<Rect>{};
    if (!frame) return std::nullopt;
    // Only the section of the request matters; the answer carries row 0 whatever row was passed.
    return CollectionViewLayoutAttributes{
        {indexPath.section, 0}, CollectionElementCategory::SupplementaryView, kind, *frame};
}

std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(Rect rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const SectionLayout& section = sections_[i];
        if (!meets(section.span, rect)) continue;
        const auto s = static_cast<std::int64_t>(i);
        auto supplementary = [&](const std::optional<Rect>& frame, const char* kind) {
            if (frame && meets(*frame, rect)) {
                out.push_back({{s, 0}, CollectionElementCategory::SupplementaryView, kind, *frame});
            }
        };
        supplementary(section.header, CollectionElementKindSectionHeader);
        // Shorter items are centred in their line, so tops can go up and down along the index.
        // Each item is tested instead of stopping at the first miss.
        for (std::size_t r = 0; r < section.items.size(); ++r) {
            if (meets(section.items[r], rect)) {
                out.push_back({{s, static_cast<std::int64_t>(r)},
                               CollectionElementCategory::Cell,
                               {},
                               section.items[r]});
            }
        }
        supplementary(section.footer, CollectionElementKindSectionFooter);
    }
    return out;
}

}  // namespace sys
