/*
 * Answers each model with a null pointer, so no screen is built.
 */
#include "shell/ControllerFactory.h"

#include "platform/uikit/ViewController.h"

std::shared_ptr<sys::ViewController> ControllerFactory::viewControllerWithModel(
    const std::shared_ptr<sys::Object>& model) {
    (void)model;
    return nullptr;
}
