/*
 * Reads a tools row from the service's data and derives its icon, chat code and alert text from
 * one table. parseData stores only a type the table knows, or 0, and the getters look the row up
 * again at each call.
 */
#include "homes/ToolsModelItem.h"

#include <array>

#include "platform/foundation/TextNumbers.h"
#include "ui/GlobalConfig.h"

namespace {

struct ToolRow {
    const char* icon;
    ChatToolCode code;
    const char* filledIn;
};

// By the service's row type 1 to 4.
constexpr std::array<ToolRow, 4> kToolRows{{
    {"icon_tools_05", ChatToolCode::WantedClothing, "他已经选了需求"},
    {"icon_tools_04", ChatToolCode::BodySize, "他已经填写了尺寸"},
    {"icon_tools_06", ChatToolCode::Photos, "他已经上传了照片"},
    {"icon_tools_08", ChatToolCode::Style, "他已经填写了风格"},
}};

// Maps the type, which counts from 1, to the table's index: 2 gives index 1, while 0 or 5 gives
// null.
const ToolRow* rowOfType(std::int64_t type) {
    if (type < 1 || type > static_cast<std::int64_t>(kToolRows.size())) return nullptr;
    return &kToolRows[static_cast<std::size_t>(type - 1)];
}

}  // namespace

void ToolsModelItem::parseData(const TNDataWrapper& data) {
    title_ = GlobalConfig::convertToString(sys::Value(data.getStringForKey("info")));
    hasInfo_ = data.getBoolForKey("finish");
    const std::int64_t type = sys::TextNumbers::integerValue(data.getStringForKey("type"));
    const ToolRow* row = rowOfType(type);
    // An unknown type such as 9 is stored as 0, so callers see one value for all of them.
    type_ = row ? type : 0;
}

std::string ToolsModelItem::icon() const {
    const ToolRow* row = rowOfType(type_);
    return row ? row->icon : "";
}

std::optional<ChatToolCode> ToolsModelItem::toolCode() const {
    if (const ToolRow* row = rowOfType(type_)) return row->code;
    return std::nullopt;
}

std::string ToolsModelItem::filledInText() const {
    const ToolRow* row = rowOfType(type_);
    // A row without a known type still gets a general sentence, so the alert text is never empty.
    return row ? row->filledIn : "他已经填写了内容";
}
