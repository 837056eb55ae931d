/*
 * Encodes a reply's four envelope fields as JSON text; keepsChanges and holdsSecrets stay out of
 * it.
 */
#include "tools/demoservice/ApiReply.h"

#include "platform/foundation/Json.h"

namespace demoservice {

std::string ApiReply::json() const {
    return sys::Json::encode(sys::Value::dictionary(
        {{"errCode", errCode}, {"errMsg", errMsg}, {"data", data}, {"common", common}}));
}

}  // namespace demoservice
