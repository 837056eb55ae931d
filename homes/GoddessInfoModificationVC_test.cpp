#include "homes/GoddessInfoModificationVC.h"

#include <gtest/gtest.h>

#include "homes/HomesTest.h"
#include "platform/uikit/Label.h"
#include "ui/LoadingView.h"
#include "ui/QYProgressView.h"

namespace {

using GoddessInfoModificationVCTest = HomesTest;

TEST_F(GoddessInfoModificationVCTest, TheHeaderShowsHerLevelAndItsProgress) {
    signInGoddess();
    struct Case {
        const char* reply;
        const char* now;
        double progress;
    };
    for (const Case& c : {
             Case{R"({"errCode": 200, "data": {"title": "再为27人", "now_level_name": "Lv.4",)"
                  R"( "next_level_name": "Lv.5", "percent": "46"}})",
                  "Lv.4", 0.46},
             Case{R"({"errCode": 200, "data": {"percent": "140"}})", "", 1},
             Case{R"({"errCode": 500, "errMsg": "忙"})", "", 0},
         }) {
        service.reply("GET", "/api/user/ns_level", c.reply);
        auto editor = sys::ViewController::make<GoddessInfoModificationVC>();
        navigator->pushViewController(editor, false);
        settle();
        EXPECT_EQ(editor->headerLeftLabel()->text(), c.now);
        EXPECT_NEAR(editor->progressView()->progress(), c.progress, 1e-6);
        EXPECT_EQ(editor->infoArray().size(), 9u);
        EXPECT_TRUE(editor->loadingView()->isHidden());
        navigator->popToRootViewControllerAnimated(false);
    }
}

}  // namespace
