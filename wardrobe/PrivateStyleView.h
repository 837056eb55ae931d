#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "wardrobe/PrivateBaseView.h"

namespace sys {
class Label;
}
class StyleModelItem;

// The private-wardrobe panel of the style he likes: one style out of a grid of pictured
// styles, saved for the goddess. A goddess sees it read-only as "他喜欢的风格", with his saved
// style marked.
class PrivateStyleView : public PrivateBaseView,
                         public sys::CollectionViewDataSource,
                         public sys::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kTitle = "您喜欢的风格?";
    static constexpr const char* kReadOnlyTitle = "他喜欢的风格";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kLoadPath = "/api/tools/size_kid_list";
    static constexpr const char* kSavePath = "/api/tools/size_kid_add";
    static constexpr const char* kNoChoiceMessage = "您还没有选择喜欢的风格哦";
    static constexpr const char* kCellIdentifier = "StyleSelectedCell";

    using PrivateBaseView::PrivateBaseView;

    // 140 points plus one row of cells for up to three styles, two rows for more.
    double animaitonViewHeight() const;

    const std::vector<std::shared_ptr<StyleModelItem>>& styleArray() const { return styleArray_; }
    const std::string& selKid() const { return selKid_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }

    // Fits the sheet (fully in view) and the grid to the styles and reloads the grid.
    void refreshView();
    // The man saves; anyone else closes.
    void confirm();
    // The save's parameters: "token", "kid" and, when known, "goddess_uid".
    sys::Value postArgument() const;

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    // The tapped style becomes the chosen one.
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;

protected:
    void downloadData() override;
    void setupView() override;

private:
    void loaded(const sys::Value& reply);
    // The chosen style; none when the list has no style of that id.
    std::shared_ptr<StyleModelItem> selectedStyle() const;
    sys::Rect gridFrame() const;

    std::vector<std::shared_ptr<StyleModelItem>> styleArray_;
    std::string selKid_;
    std::shared_ptr<sys::CollectionView> collectionView_;
    std::shared_ptr<sys::Label> titleLabel_;
    sys::ViewPtr content_;
};
