#pragma once

#include <memory>

#include "goods/catalogue/GoodsDisplayListVC.h"

namespace sys {
class Button;
}

// A goods grid with an edit mode: the edit button shows a delete button on every cell, which
// takes the goods out of the user's collection.
class GoodsDisplayListEditVC : public GoodsDisplayListVC {
public:
    static constexpr const char* kEditImage = "icon_edit";
    static constexpr const char* kEditingImage = "icon_edit_h";

    bool isEdit() const { return isEdit_; }
    const std::shared_ptr<sys::Button>& editButton() const { return editButton_; }

    void viewDidLoad() override;
    void onClickEdit();
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    // Deletes the goods of the cell from the collection; on success the goods (looked up again
    // by gid, so a list refreshed meanwhile loses only that goods) leaves the grid and
    // NOTI_DRESSROOM_COLLECTIONCHANGED carries its dictionary.
    void goodsCellDelete(GoodsCell& cell) override;

private:
    // The goods whose deletion the service confirmed leaves the list, wherever it now is.
    void removeDeletedGoods(const std::string& gid);

    bool isEdit_ = false;
    std::shared_ptr<sys::Button> editButton_;
};
