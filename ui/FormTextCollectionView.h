#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "ui/QYAnimationView.h"

class CommonModelItem;
class FormTextView;

// A slide-in panel with a grid of chips made from models (or plain texts). It sizes its grid
// between a minimum and a maximum height, marks the selected model, and on a choice tells the
// block and slides away.
class FormTextCollectionView : public QYAnimationView,
                               public sys::CollectionViewDataSource,
                               public sys::CollectionViewDelegateFlowLayout {
public:
    using SelBlock = std::function<void(const std::shared_ptr<CommonModelItem>& model)>;

    FormTextCollectionView() : FormTextCollectionView(sys::Rect{}) {}
    // The dimming view, then the grid over it, both with the panel's bounds.
    explicit FormTextCollectionView(sys::Rect frame);

    // The chips, in order; setting them sizes the grid (animationViewHeight) and reloads it.
    const std::vector<std::shared_ptr<CommonModelItem>>& modelsArray() const { return models_; }
    void setModelsArray(std::vector<std::shared_ptr<CommonModelItem>> models);
    // One new model per text (its name; no id), then as setModelsArray.
    const std::vector<std::string>& stringsArray() const { return strings_; }
    void setStringsArray(std::vector<std::string> strings);
    // Reloads the grid, then tells the block the stored model.
    const std::shared_ptr<CommonModelItem>& selModel() const { return selModel_; }
    void setSelModel(std::shared_ptr<CommonModelItem> model);
    const SelBlock& selBlock() const { return selBlock_; }
    void setSelBlock(SelBlock block) { selBlock_ = std::move(block); }
    // A sample chip whose font size, selected background, border colour and rounded ends the
    // chips copy.
    const std::shared_ptr<FormTextView>& exampView() const { return exampView_; }
    void setExampView(std::shared_ptr<FormTextView> view) { exampView_ = std::move(view); }
    // Chips per row (at least 1).
    std::int64_t lineNumber() const { return lineNumber_; }
    void setLineNumber(std::int64_t n) { lineNumber_ = n < 1 ? 1 : n; }
    double itemHeight() const { return itemHeight_; }
    void setItemHeight(double h) { itemHeight_ = h; }
    // Gap between chips (width) and between rows (height).
    sys::Size spaceSize() const { return spaceSize_; }
    void setSpaceSize(sys::Size size) { spaceSize_ = size; }
    sys::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(sys::EdgeInsets insets) { edgeInsets_ = insets; }
    // Explicit bounds of the height; 0 or less: the computed bound.
    double minheight() const { return minheight_; }
    void setMinheight(double h) { minheight_ = h; }
    double maxheight() const { return maxheight_; }
    void setMaxheight(double h) { maxheight_ = h; }

    // The grid's height (the panel keeps its frame).
    void setHeight(double height);
    // Rows of chips and the insets, kept between minHeight and maxHeight.
    double animationViewHeight() const;
    // maxheight, or five rows.
    double maxHeight() const;
    // minheight, or one row.
    double minHeight() const;

    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const sys::ViewPtr& alphaView() const { return alphaView_; }

    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;

    // Grid.
    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    sys::EdgeInsets insetForSectionAtIndex(sys::CollectionView& collectionView,
                                           sys::CollectionViewFlowLayout& layout,
                                           std::int64_t section) override;
    double minimumLineSpacingForSectionAtIndex(sys::CollectionView& collectionView,
                                               sys::CollectionViewFlowLayout& layout,
                                               std::int64_t section) override;
    double minimumInteritemSpacingForSectionAtIndex(sys::CollectionView& collectionView,
                                                    sys::CollectionViewFlowLayout& layout,
                                                    std::int64_t section) override;

protected:
    void afterInit() override;

private:
    std::vector<std::shared_ptr<CommonModelItem>> models_;
    std::vector<std::string> strings_;
    std::shared_ptr<CommonModelItem> selModel_;
    SelBlock selBlock_;
    std::shared_ptr<FormTextView> exampView_;
    std::int64_t lineNumber_ = 3;
    double itemHeight_ = 30;
    sys::Size spaceSize_{10, 10};
    sys::EdgeInsets edgeInsets_{10, 10, 10, 10};
    double minheight_ = 0;
    double maxheight_ = 0;
    sys::ViewPtr alphaView_;
    std::shared_ptr<sys::CollectionView> collectionView_;
};
