#include "homes/MensManagerView.h"

std::vector<std::string> MensManagerView::subViewControllerNames() const {
    return {"HomeOfMensVC", "RankListVC", "MensCollectionListVC", "MensMessageListVC"};
}

void MensManagerView::refreshDressroom() {
    showNewMessageAtIndex(HomeTabIndexDressRoom);
}
