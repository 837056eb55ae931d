/*
 * Builds a detail screen from a model; a null model, one of another type or an empty jid gives
 * nullptr, which callers must check.
 */
#include "shell/OmnibusControllerFactory.h"

#include "feeds/OmnibusDetailVC.h"
#include "feeds/OmnibusModel.h"

std::shared_ptr<sys::ViewController> OmnibusControllerFactory::viewControllerWithModel(
    const std::shared_ptr<sys::Object>& model) {
    const auto omnibus = std::dynamic_pointer_cast<OmnibusModel>(model);
    if (!omnibus || omnibus->jid().empty()) return nullptr;
    auto screen = sys::ViewController::make<OmnibusDetailVC>();
    screen->setJid(omnibus->jid());
    return screen;
}
