#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// A handler of dispatched URLs. Handler classes named in an ActionProtocol's entry map derive
// from sys::Object as well and register with sys::ClassRegistry under their name.
class ObjActionObject {
public:
    virtual ~ObjActionObject() = default;
    // True when the URL was handled. `queryDic` holds the query's key=value pairs, none when
    // the URL has none.
    virtual bool performActionObjectWithUrl(const std::string& url,
                                            const std::optional<sys::Dictionary>& queryDic) = 0;
};
