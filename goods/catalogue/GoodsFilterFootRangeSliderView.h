#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

// The price footer of the goods filter: "价格：" in a view that the panel puts its price
// label and slider into.
class GoodsFilterFootRangeSliderView : public sys::CollectionReusableView {
public:
    explicit GoodsFilterFootRangeSliderView(sys::Rect frame);

    const std::shared_ptr<sys::View>& footView() const { return footView_; }

private:
    std::shared_ptr<sys::View> footView_;
};
