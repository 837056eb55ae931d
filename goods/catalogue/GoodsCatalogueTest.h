#pragma once

#include <string>

#include "platform/uikit/Window.h"
#include "shell/AppWindowTest.h"

// The fixture of the catalogue's view tests: the app's window, the API host on a fake service
// and a signed-in goddess.
class GoodsCatalogueTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        signIn("2001", "苏小暖", 0);
    }

    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }
};
