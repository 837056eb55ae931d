#include "homes/ProfileEditorVC.h"

#include <charconv>
#include <memory>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/WSLocation.h"
#include "ui/GlobalConfig.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

SYS_REGISTER_CLASS(ProfileEditorVC, PersonalInfoModificationVC);

namespace {

// The shortest decimal text that reads back as the same number.
std::string decimalText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

const std::string* nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

}  // namespace

std::optional<ProfileEditorVC::CityOfFix> ProfileEditorVC::cityOfFix(
    const sys::Location& location, const sys::Placemark& placemark) {
    const std::string* city = nonEmpty(placemark.locality);
    if (!city) city = nonEmpty(placemark.administrativeArea);
    if (!city) return std::nullopt;
    return CityOfFix{*city, placemark.administrativeArea,
                     decimalText(location.coordinate.longitude) + "," +
                         decimalText(location.coordinate.latitude)};
}

void ProfileEditorVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                              const sys::IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) != kCityRow) {
        PersonalInfoModificationVC::didSelectRowAtIndexPath(tableView, indexPath);
        return;
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
    locateCity();
}

void ProfileEditorVC::locateCity() {
    const std::weak_ptr<ProfileEditorVC> weakSelf =
        std::static_pointer_cast<ProfileEditorVC>(sys::sharedFrom(this));
    // The locator keeps its block for later fixes; only the first answer belongs to this tap.
    auto answered = std::make_shared<bool>(false);
    WSLocation::shareInstance()->getLocationInfo(
        [weakSelf, answered](bool success, const std::optional<sys::Location>& location,
                             const std::optional<sys::Placemark>& placemark) {
            if (std::exchange(*answered, true)) return;
            const auto self = weakSelf.lock();
            if (!self) return;
            const auto fix =
                success && location && placemark ? cityOfFix(*location, *placemark) : std::nullopt;
            if (fix) {
                setObjectOrNil(self->editInfo(), "province",
                               fix->province ? sys::Value(*fix->province) : sys::Value());
                self->editInfo().set("location", fix->location);
                self->applyEdit(kCityRow, "city", fix->city, fix->city);
                return;
            }
            sys::RunLoop::main().post([success] {
                if (success) {
                    GlobalConfig::showAlertViewWithMessage(kNoDistrict, 0);
                } else {
                    GlobalConfig::alert(kNoLocation);
                }
            });
        });
}
