#include "goods/detail/GoodsDetailVC.h"

#include "platform/uikit/ClassRegistry.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsDetailVC, TNBaseViewController);

void GoodsDetailVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    const std::weak_ptr<GoodsDetailVC> weakSelf = sys::sharedFrom(this);
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->navback();
    });
    setTitle(kTitle);
}
