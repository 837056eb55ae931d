/*
 * Taps the city row of both profile editors against a stubbed service and checks what the last
 * save sent. The first test takes the locator's callback and answers it by hand, which lets it try
 * refused and incomplete places. The second puts a position in at the location manager, so the
 * steps between the device and the editor run too.
 */
#include "homes/ProfileEditorVC.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "homes/GoddessInfoModificationVC.h"
#include "homes/HomesTest.h"
#include "homes/MensInfoModificationVC.h"
#include "platform/kits/LocationManager.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "shell/WSLocation.h"

namespace {

class ProfileEditorVCTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        // Permission is granted before any editor exists, so a tap goes on to locating.
        sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::WhenInUse);
        service.reply("GET", "/api/user/ns_level", R"({"errCode": 200, "data": {}})");
        service.reply("POST", "/api/user/edit",
                      R"({"errCode": 200, "data": {"uid": "1001", "token": "t", "sex": 1}})");
    }

    // The fields of the last profile save, by name.
    std::optional<std::string> saved(const std::string& name) const {
        // Looks only at the newest save. Nothing comes back both when there was no save and when
        // the field was not sent, so the tests that expect no save compare the number of requests
        // instead.
        const auto saves = service.requests("POST", "/api/user/edit");
        if (saves.empty()) return std::nullopt;
        for (const auto& part : saves.back().parts) {
            if (part.name == name) return part.bytes;
        }
        return std::nullopt;
    }
};

TEST_F(ProfileEditorVCTest, TheCityRowSavesTheCityOfTheFixItsProvinceAndWhereItIs) {
    // One answer of the locator and what must follow from it: a save, a toast or an alert. A null
    // city or alert means that none is expected.
    struct Case {
        const char* name;
        bool success;
        std::optional<sys::Placemark> placemark;
        const char* city;  // none: nothing saved
        std::optional<std::string> province;
        bool toast;  // "获取地理位置失败"
        const char* alert;
    };
    // The country is set in every place, so the "neither" case also shows that it is not used as a
    // city.
    const auto place = [](std::optional<std::string> locality,
                          std::optional<std::string> province) {
        sys::Placemark placemark;
        placemark.locality = std::move(locality);
        placemark.administrativeArea = std::move(province);
        placemark.country = "中国";
        return placemark;
    };
    // A missing and an empty locality both fall back to the province. A successful answer without
    // any usable name ends in the toast, and a refused one in the alert.
    const Case cases[] = {
        {"city", true, place("杭州市", "浙江省"), "杭州市", "浙江省", false, nullptr},
        {"no locality", true, place(std::nullopt, "浙江省"), "浙江省", "浙江省", false, nullptr},
        {"empty locality", true, place("", "浙江省"), "浙江省", "浙江省", false, nullptr},
        {"no province", true, place("杭州市", std::nullopt), "杭州市", std::nullopt, false,
         nullptr},
        {"neither", true, place(std::nullopt, std::nullopt), nullptr, std::nullopt, true, nullptr},
        {"no placemark", true, std::nullopt, nullptr, std::nullopt, true, nullptr},
        {"refused", false, std::nullopt, nullptr, std::nullopt, false,
         PersonalInfoModificationVC::kNoLocation},
    };
    // The latitude comes first here, while the saved text has the longitude first.
    const sys::Location hangzhou{{30.28, 120.15}, 10, {}};
    // These are functions because signing in has to come before the editor is made, and because
    // each case needs a fresh editor.
    const std::function<std::shared_ptr<ProfileEditorVC>()> editors[] = {
        [this] {
            signInGoddess();
            return sys::ViewController::make<GoddessInfoModificationVC>();
        },
        [this] {
            signInMan();
            return sys::ViewController::make<MensInfoModificationVC>();
        },
    };
    for (const auto& make : editors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto editor = make();
            navigator->pushViewController(editor, false);
            settle();
            // The service also keeps the requests of earlier cases, so only the growth since this
            // point counts.
            const std::size_t before = service.requests("POST", "/api/user/edit").size();
            editor->tableView()->selectRow(sys::IndexPath::forRow(ProfileEditorVC::kCityRow, 0));
            // The locator's answer to this tap; a later fix belongs to no tap.
            const auto answer = WSLocation::shareInstance()->block();
            ASSERT_TRUE(answer);
            answer(c.success, c.success ? std::optional(hangzhou) : std::nullopt, c.placemark);
            // The same callback is called a second time with another city. Exactly one more save,
            // still with the first city, proves that the late answer is dropped; in the failing
            // cases it must not cause a save either.
            answer(true, hangzhou, place("上海市", "上海市"));
            settle();
            const auto saves = service.requests("POST", "/api/user/edit");
            if (c.city) {
                ASSERT_EQ(saves.size(), before + 1);
                EXPECT_EQ(saved("city"), c.city);
                EXPECT_EQ(saved("province"), c.province);
                // From the fix {30.28, 120.15} the editor has to make "120.15,30.28".
                EXPECT_EQ(saved("location"), "120.15,30.28") << "longitude first";
            } else {
                EXPECT_EQ(saves.size(), before);
            }
            // Checked in every case, so a toast that appears beside a good save fails the test
            // too.
            EXPECT_EQ(shows(PersonalInfoModificationVC::kNoDistrict), c.toast);
            const auto alerts = sys::AlertView::visibleAlerts();
            EXPECT_EQ(alerts.empty() ? "" : alerts.front()->title(), c.alert ? c.alert : "");
            // Open alerts are closed, the clock is moved on and the editor is popped, so that the
            // next case does not find this one's messages or page.
            for (const auto& alert : alerts) alert->dismissWithClickedButtonIndex(0, false);
            clock().advance(5);
            navigator->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(ProfileEditorVCTest, TheDevicesFixIsSavedWithTheCityOfItsPlace) {
    signInGoddess();
    const auto editor = sys::ViewController::make<GoddessInfoModificationVC>();
    navigator->pushViewController(editor, false);
    settle();
    editor->tableView()->selectRow(sys::IndexPath::forRow(ProfileEditorVC::kCityRow, 0));
    // Only a position is given here, with no placemark, so the names in the save have to come from
    // the place lookup behind the locator.
    sys::LocationManager::deliverLocation({{31.23, 121.47}, 10, {}});
    settle();
    EXPECT_EQ(saved("city"), "上海市") << "the city, not the district";
    EXPECT_EQ(saved("province"), "上海市");
    EXPECT_EQ(saved("location"), "121.47,31.23");
}

}  // namespace
