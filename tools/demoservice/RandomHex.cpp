/*
 * Hands the byte count straight to the platform's random hex generator.
 */
#include "tools/demoservice/RandomHex.h"

#include "platform/foundation/Random.h"

namespace demoservice {

std::string randomHex(std::size_t bytes) {
    return sys::Random::unguessableHex(bytes);
}

}  // namespace demoservice
