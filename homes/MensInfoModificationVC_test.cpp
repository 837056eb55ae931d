/*
 * Checks the size text on its own and then the row that carries it. The first test feeds sizeText
 * users with all, one or none of the measures; the second opens the editor on the navigator and
 * selects the last row.
 */
#include "homes/MensInfoModificationVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "homes/HomesTest.h"
#include "platform/uikit/TableView.h"
#include "wardrobe/MensSizeVC.h"

namespace {

using MensInfoModificationVCTest = HomesTest;

TEST_F(MensInfoModificationVCTest, TheSizeTextNamesEachKnownPartAfterABlank) {
    struct Case {
        const char* height;
        const char* weight;
        const char* age;
        const char* text;
    };
    // With only the weight known, the blank before "65kg" stays and no gap is left for the others;
    // with nothing known the text is empty.
    for (const Case& c : {Case{"175", "65", "90", " 175cm 65kg 90年"}, Case{"", "65", "", " 65kg"},
                          Case{"", "", "", ""}}) {
        UserInfo user;
        user.setHeight(std::string(c.height));
        user.setWeight(std::string(c.weight));
        user.setAge(std::string(c.age));
        EXPECT_EQ(MensInfoModificationVC::sizeText(user), c.text);
    }
}

TEST_F(MensInfoModificationVCTest, NineRowsTheLastOpeningTheSizeScreen) {
    auto editor = sys::ViewController::make<MensInfoModificationVC>();
    navigator->pushViewController(editor, false);
    ASSERT_EQ(editor->infoArray().size(), 9u);
    EXPECT_EQ(editor->infoArray()[MensInfoModificationVC::kSizeRow].first, "尺码");
    editor->tableView()->selectRow(sys::IndexPath::forRow(MensInfoModificationVC::kSizeRow, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<MensSizeVC>(topAfterPush()));
}

}  // namespace
