/*
 * Changes what a tap on the city row does and leaves the other rows to the base class. The tap
 * asks for the device's place; cityOfFix turns the answer into a city, province and coordinates,
 * and applyEdit takes them on as one edit.
 */
#include "homes/ProfileEditorVC.h"

#include <charconv>
#include <memory>

#include "platform/uikit/ClassRegistry.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

SYS_REGISTER_CLASS(ProfileEditorVC, PersonalInfoModificationVC);

namespace {

// The shortest decimal text that reads back as the same number.
std::string decimalText(double value) {
    // The shortest form of a double needs at most 24 characters, and to_chars writes a point
    // whatever the locale.
    char text[32];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// The pointer leads into the argument, so it is valid only while that text lives.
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
    // The base handler is not called for this row, so the highlight is removed here.
    tableView.deselectRowAtIndexPath(indexPath, true);
    locateCity();
}

void ProfileEditorVC::locateCity() {
    // The answer may come after the editor has closed; the weak pointer does not keep it alive,
    // and the callback then saves nothing.
    const std::weak_ptr<ProfileEditorVC> weakSelf =
        std::static_pointer_cast<ProfileEditorVC>(sys::sharedFrom(this));
    locatePlace([weakSelf](const sys::Location& location, const sys::Placemark& placemark) {
        const auto self = weakSelf.lock();
        const auto fix = cityOfFix(location, placemark);
        if (!self || !fix) return false;
        // Province and location go into the edit before applyEdit, so that they are sent in the
        // same save as the city.
        setObjectOrNil(self->editInfo(), "province",
                       fix->province ? sys::Value(*fix->province) : sys::Value());
        self->editInfo().set("location", fix->location);
        self->applyEdit(kCityRow, "city", fix->city, fix->city);
        return true;
    });
}
