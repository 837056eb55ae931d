#pragma once

#include <cstdint>

namespace demoservice {

// What one user may leave in the store where a count alone would not bound the bytes.
struct StorageLimits {
    // Chat attachments ("/im/files") per user a day (UTC+8): enough for a chatty day of
    // pictures and voice, not a disk's worth.
    std::int64_t imAttachmentBytesPerDay = 64 * 1024 * 1024;
    // The room on the store's disk that moving an older store's files never takes: what
    // sign-ins, small writes and the write-ahead log's checkpoints need while the disk is
    // nearly full. The move stops once a step would leave less.
    std::int64_t moveReserveBytes = 16 * 1024 * 1024;
};

}  // namespace demoservice
