#pragma once

#include <memory>
#include <vector>

class GoodsItem;
class OmnibusModel;

// Hears a goods cart's submits. Both operations are optional; implementsSubmitOmnibus() says
// whether the delegate takes omnibus recommendations at all.
class GoodsShoppingCartDelegate {
public:
    virtual ~GoodsShoppingCartDelegate() = default;

    // The cart's goods in cart order; used only during the call.
    virtual void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
        (void)goods;
    }
    virtual bool implementsSubmitOmnibus() const { return false; }
    virtual void GoodsShoppingCartSubmitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) {
        (void)omnibus;
    }
};
