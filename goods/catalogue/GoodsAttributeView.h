#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "goods/catalogue/LineAttributeView.h"

class GoodsAttributeView;

class GoodsAttributeViewDelegate {
public:
    virtual ~GoodsAttributeViewDelegate() = default;
    // A choice changed in one of the lines.
    virtual void GoodsAttributeViewSelected(GoodsAttributeView& view) = 0;
};

// The attribute area of the goods filter: one line per attribute, one choice per line. Made
// with sys::View::make (it is its lines' delegate).
class GoodsAttributeView : public sys::View, public LineAttributeViewDelegate {
public:
    static constexpr double kLineSpacing = 8;

    explicit GoodsAttributeView(sys::Rect frame);

    // One line per attribute object, stacked 8 points apart; the area takes their height.
    void setupViewWithDataArray(const std::vector<sys::Value>& attributes);
    // Removes every line (the height stays until the next set-up).
    void resetView();
    // The chosen option texts, one per line that has a choice, in line order.
    std::vector<sys::Value> getAttributes() const;

    void lineAttributeViewSelected(LineAttributeView& line) override;

    const std::vector<std::shared_ptr<LineAttributeView>>& attributeViewArray() const {
        return attributeViewArray_;
    }
    std::int64_t selected() const { return selected_; }
    void setSelected(std::int64_t mode) { selected_ = mode; }
    void setDelegate(std::weak_ptr<GoodsAttributeViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::vector<std::shared_ptr<LineAttributeView>> attributeViewArray_;
    std::int64_t selected_ = 0;
    std::weak_ptr<GoodsAttributeViewDelegate> delegate_;
};
