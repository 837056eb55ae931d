#pragma once

#include <string>

// Hears which fast reply the goddess picked.
class FastReplyViewDelegate {
public:
    virtual ~FastReplyViewDelegate() = default;
    virtual void fastReplyViewSendMessage(const std::string& text) = 0;
};
