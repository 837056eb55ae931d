#pragma once

namespace demoservice {

// Whether this build runs under AddressSanitizer, whose shadow memory and quarantine are most
// of a process's resident memory: a test of resident sizes measures the sanitizer there.
inline constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace demoservice
