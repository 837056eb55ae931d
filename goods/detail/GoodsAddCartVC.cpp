#include "goods/detail/GoodsAddCartVC.h"

#include "wardrobe/DressRoomModelItem.h"

void GoodsAddCartVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(model_ && !model_->title().empty() ? model_->title() : std::string(kTitle));
}
