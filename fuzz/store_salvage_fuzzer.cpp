// A damaged IM store file's bytes, as the salvage reads them: any bytes give rows of the
// store's two tables, each message's sequence number once and in order, and nothing is read
// outside the bytes.
#include <span>

#include "fuzz/FuzzCheck.h"
#include "platform/kits/im/IMStoreSalvage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto saved = sys::SalvagedStore::read(std::span<const std::uint8_t>(data, size), {});
    for (std::size_t i = 1; i < saved.messages.size(); ++i) {
        FUZZ_CHECK(saved.messages[i - 1].seq < saved.messages[i].seq);
    }
    for (const auto& message : saved.messages) FUZZ_CHECK(!message.id.empty());
    return 0;
}
