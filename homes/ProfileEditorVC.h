#pragma once

#include <optional>
#include <string>

#include "account/PersonalInfoModificationVC.h"
#include "platform/kits/Location.h"
#include "platform/kits/Placemark.h"

// The signed-in person's own profile editor (the goddess's and the man's): the onboarding
// editor's rows, but the city row saves the city of the fix, its province and its coordinates.
class ProfileEditorVC : public PersonalInfoModificationVC {
public:
    static constexpr std::size_t kCityRow = 3;

    // What the city row saves of a fix.
    struct CityOfFix {
        std::string city;
        std::optional<std::string> province;
        std::string location;  // "longitude,latitude"
    };
    // The locality, or the administrative area when there is none; nothing when neither.
    static std::optional<CityOfFix> cityOfFix(const sys::Location& location,
                                              const sys::Placemark& placemark);

    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

private:
    // Locates the device and saves the city of the fix; failures show their message.
    void locateCity();
};
