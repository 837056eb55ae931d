#pragma once

#include <memory>
#include <string>

class ObjActionObject;

// Binds one key of one URL protocol to one handler object.
class foObjAction {
public:
    // True when the URL's key equals entryKey exactly and the bound object took it.
    bool performActionWithUrl(const std::string& url) const;

    std::shared_ptr<ObjActionObject> objAction() const { return objAction_.lock(); }
    void setObjAction(std::weak_ptr<ObjActionObject> handler) { objAction_ = std::move(handler); }
    const std::string& protocol() const { return protocol_; }
    void setProtocol(std::string protocol) { protocol_ = std::move(protocol); }
    const std::string& entryKey() const { return entryKey_; }
    void setEntryKey(std::string key) { entryKey_ = std::move(key); }

private:
    std::weak_ptr<ObjActionObject> objAction_;
    std::string protocol_;
    std::string entryKey_;
};
