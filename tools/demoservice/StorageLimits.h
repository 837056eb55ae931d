#pragma once

#include <cstdint>

namespace demoservice {

// What one user may leave in the store where a count alone would not bound the bytes.
struct StorageLimits {
    // Chat attachments ("/im/files") per user a day (UTC+8): enough for a chatty day of
    // pictures and voice, not a disk's worth.
    std::int64_t imAttachmentBytesPerDay = 64 * 1024 * 1024;
    // The room on the store's disk kept for the store's own writes: what sign-ins, payments,
    // small writes and the write-ahead log's checkpoints need while the disk is nearly full.
    // Neither an upload nor moving an older store's files takes it: an upload that would leave
    // less is refused, and the move stops once a step would.
    std::int64_t reserveBytes = 16 * 1024 * 1024;
};

}  // namespace demoservice
