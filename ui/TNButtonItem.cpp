/*
 * Makes a button item from a title and an action, leaving its colour unset.
 */
#include "ui/TNButtonItem.h"

std::shared_ptr<TNButtonItem> TNButtonItem::itemWithTitle(std::string title, Action action) {
    auto item = std::make_shared<TNButtonItem>();
    item->setTitle(std::move(title));
    item->setAction(std::move(action));
    return item;
}
