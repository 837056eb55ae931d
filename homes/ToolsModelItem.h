#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chat/ChatToolCode.h"
#include "ui/TNModelItem.h"

// One row of the goddess's tools tab: a tool with which she asks the man of the chat for a part
// of his private wardrobe, and whether he has filled it in. The service's row "type" (1 wanted
// clothing, 2 size, 3 photos, 4 style) is not the chat's tool code; `toolCode` maps it.
class ToolsModelItem : public TNModelItem {
public:
    static constexpr const char* kConfirmContent = "问问";

    // "info" as the title, "finish" as the filled-in flag, "type" as the row type (0 and no
    // icon for anything but 1 to 4).
    void parseData(const TNDataWrapper& data) override;

    // The tool code the request carries into the chat; none for row type 0.
    std::optional<ChatToolCode> toolCode() const;
    // What the alert says before asking again for a tool he has filled in.
    std::string filledInText() const;

    const std::string& title() const { return title_; }
    // The row's icon; none for row type 0.
    std::string icon() const;
    std::string confirmContent() const { return kConfirmContent; }
    std::int64_t type() const { return type_; }
    bool hasInfo() const { return hasInfo_; }

private:
    std::string title_;
    std::int64_t type_ = 0;
    bool hasInfo_ = false;
};
