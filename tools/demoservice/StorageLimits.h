#pragma once

#include <cstdint>

namespace demoservice {

// What one user may leave in the store where a count alone would not bound the bytes.
struct StorageLimits {
    // Chat attachments ("/im/files") per user a day (UTC+8): enough for a chatty day of
    // pictures and voice, not a disk's worth.
    std::int64_t imAttachmentBytesPerDay = 64 * 1024 * 1024;
};

}  // namespace demoservice
