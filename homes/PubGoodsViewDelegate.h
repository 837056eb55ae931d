#pragma once

// Receives the choice of the publishing pop-up; both operations do nothing unless overridden.
class PubGoodsViewDelegate {
public:
    virtual ~PubGoodsViewDelegate() = default;
    // The goods set (a nine-cell post) was chosen.
    virtual void pubGoodsViewSystemSelected() {}
    // A single goods (a scene) was chosen.
    virtual void pubGoodsViewCollectionSelected() {}
};
