#pragma once

#include <memory>
#include <string>
#include <vector>

#include "goods/catalogue/GoodsAllCategoryView.h"
#include "wardrobe/PrivateBaseView.h"

namespace sys {
class Label;
}
class GoodsCategory_first;
class GoodsCategory_second;

// The private-wardrobe panel of the clothing he wants: one second-level goods category, picked
// among the hot ones or from the category tree, saved for the goddess. A goddess sees it
// read-only as "他的购衣需求", with his choice marked.
class PrivateClothingView : public PrivateBaseView, public GoodsAllCategoryViewDelegate {
public:
    static constexpr const char* kTitle = "最近缺什么衣服?";
    static constexpr const char* kReadOnlyTitle = "他的购衣需求";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kLoadPath = "/api/tools/lack_sortlist";
    static constexpr const char* kSavePath = "/api/tools/lacks_addnew";
    static constexpr const char* kNoChoiceMessage = "您还没有选择需要的衣服哦";

    using PrivateBaseView::PrivateBaseView;

    // 160 points plus three rows of the picker's cells.
    static double animationViewHeight();

    const std::vector<std::shared_ptr<GoodsCategory_second>>& hotArray() const { return hotArray_; }
    const std::vector<std::shared_ptr<GoodsCategory_first>>& clothingArray() const {
        return clothingArray_;
    }
    const std::string& selTid() const { return selTid_; }
    const std::shared_ptr<GoodsAllCategoryView>& categoryView() const { return categoryView_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }

    // Hands the lists and the choice to the picker.
    void refreshView();
    // The man saves; anyone else closes.
    void confirm();
    // The save's parameters: "token", "tid" and, when known, "goddess_uid".
    sys::Value postArgument() const;
    // The chosen category's name: the hot list's first, else the tree's; empty when neither
    // has it.
    std::string selectedName() const;

    void goodsAllCategoryViewSelectedItem(
        const std::shared_ptr<GoodsCategory_second>& item) override;

protected:
    void downloadData() override;
    void setupView() override;

private:
    void loaded(const sys::Value& reply);

    std::vector<std::shared_ptr<GoodsCategory_second>> hotArray_;
    std::vector<std::shared_ptr<GoodsCategory_first>> clothingArray_;
    std::string selTid_;
    std::shared_ptr<GoodsAllCategoryView> categoryView_;
    std::shared_ptr<sys::Label> titleLabel_;
};
