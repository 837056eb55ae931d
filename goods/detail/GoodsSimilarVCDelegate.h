#pragma once

// Hears the similar-goods list ask its opener to show the liked basket.
class GoodsSimilarVCDelegate {
public:
    virtual ~GoodsSimilarVCDelegate() = default;
    virtual void goodsSimilarVCShowFavGoodsView() = 0;
};
