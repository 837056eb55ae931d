#pragma once

class ToolsCell;

// Hears a tools row's ask.
class ToolsCellDelegate {
public:
    virtual ~ToolsCellDelegate() = default;
    virtual void launchInquiry(ToolsCell& cell) = 0;
};
