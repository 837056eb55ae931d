// A damaged IM store's bytes, as the salvage reads them: any bytes of the database file and of
// its write-ahead log give rows of the store's two tables, each message's sequence number once
// and in order, nothing is read outside the bytes, and what is kept stays within their size
// (libFuzzer's memory limit stops a run that asks for more).
//
// The input is a 4-byte big-endian length, that many bytes of the database file (fewer when the
// input ends first) and then the log.
#include <algorithm>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "platform/kits/im/IMStoreSalvage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    std::size_t fileSize = 0;
    if (size >= 4) {
        fileSize = std::size_t{data[0]} << 24 | std::size_t{data[1]} << 16 |
                   std::size_t{data[2]} << 8 | data[3];
    }
    const auto rest = input.subspan(std::min<std::size_t>(4, size));
    const auto file = rest.first(std::min(fileSize, rest.size()));
    const auto wal = rest.subspan(file.size());
    const auto saved = sys::SalvagedStore::read(file, wal);
    for (std::size_t i = 1; i < saved.messages.size(); ++i) {
        FUZZ_CHECK(saved.messages[i - 1].seq < saved.messages[i].seq);
    }
    for (const auto& message : saved.messages) {
        FUZZ_CHECK(!message.id.empty());
        FUZZ_CHECK(message.bodies.size() <= size);
    }
    return 0;
}
