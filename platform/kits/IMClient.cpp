/*
 * Resolves the abstract client's shared() to the LocalIMClient singleton.
 */
#include "platform/kits/IMClient.h"

#include "platform/kits/LocalIMClient.h"

namespace sys {

IMClient& IMClient::shared() {
    return LocalIMClient::shared();
}

}  // namespace sys
