/*
 * Opens a fan's empty room and checks the request, the hint and the way to his profile page.
 */
#include "homes/GoddessFansDressroomVC.h"

#include <gtest/gtest.h>

#include "homes/HomesTest.h"
#include "homes/NormalUserProfileVC.h"

namespace {

using GoddessFansDressroomVCTest = HomesTest;

TEST_F(GoddessFansDressroomVCTest, AnEmptyRoomShowsItsHintAndTheButtonOpensHisPage) {
    signInGoddess();
    service.reply("GET", "/api/goods/goods_like_listall",
                  R"({"errCode": 200, "data": {"nextpage": "0", "list": []}})");
    auto room = sys::ViewController::make<GoddessFansDressroomVC>();
    // Set before the push, because loading the page sends the request that carries the id.
    room->setUid("1002");
    navigator->pushViewController(room, false);
    settle();
    EXPECT_EQ(service.requests("GET", "/api/goods/goods_like_listall").front().queryValue("uid"),
              "1002");
    EXPECT_TRUE(shows(GoddessFansDressroomVC::kEmptyHint));

    // Called directly instead of through the bar button; the page pushed has to carry the same id
    // as the room.
    room->onClickUser();
    const auto page = std::dynamic_pointer_cast<NormalUserProfileVC>(topAfterPush());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->uid(), "1002");
}

}  // namespace
