#include "platform/kits/im/IMStoreSalvage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <variant>

#include "platform/foundation/File.h"

// The database file format (sqlite.org/fileformat2.html): pages of one size, page 1 starting
// with a 100-byte header; a b-tree page starts with its type (13: table leaf), its cell count
// and the 2-byte offsets of its cells; a table leaf cell is its payload's size, the row id and
// the payload (the part that does not fit the page continues in a chain of overflow pages);
// the payload is a record, a header of serial types followed by the values. The write-ahead log
// is a 32-byte header and frames (a 24-byte header and one page), checksummed in a chain.
namespace sys {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kTableLeaf = 13;
constexpr std::size_t kFileHeader = 100;
constexpr std::size_t kMinPageSize = 512;
constexpr std::size_t kMaxPageSize = 65536;
constexpr std::size_t kWalHeader = 32;
constexpr std::size_t kFrameHeader = 24;
constexpr char kMagic[] = "SQLite format 3";

std::uint32_t be16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A varint at `at` of `bytes`; `at` moves past it. None when it runs past the end.
std::optional<std::uint64_t> varint(Bytes bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= bytes.size()) return std::nullopt;
        const std::uint8_t byte = bytes[at++];
        if (i == 8) return value << 8 | byte;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return value;
    }
    return value;
}

// Whether the b-tree page whose header starts at `header` of `page` (the page's bytes, `usable`
// of them in use) has a consistent header and cell offsets.
bool plausibleBtreePage(Bytes page, std::size_t header, std::size_t usable) {
    if (header + 8 > usable) return false;
    const std::uint8_t type = page[header];
    if (type != 2 && type != 5 && type != 10 && type != kTableLeaf) return false;
    const std::size_t headerSize = type == 2 || type == 5 ? 12 : 8;
    const std::size_t cells = be16(&page[header + 3]);
    std::size_t content = be16(&page[header + 5]);
    if (content == 0) content = 65536;
    const std::size_t offsets = header + headerSize;
    if (page[header + 7] > 60 || offsets + 2 * cells > usable) return false;
    if (cells > 0 && (content < offsets + 2 * cells || content > usable)) return false;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t cell = be16(&page[offsets + 2 * i]);
        if (cell < content || cell >= usable) return false;
    }
    return true;
}

// The page size whose pages most often read as b-tree pages (the true size: a smaller one cuts
// pages in pieces whose cell offsets point past their end, a larger one sees only some pages).
std::size_t detectPageSize(Bytes file) {
    std::size_t best = 0;
    std::size_t bestCount = 0;
    for (std::size_t size = kMinPageSize; size <= kMaxPageSize; size *= 2) {
        std::size_t count = 0;
        for (std::size_t at = 0; at + size <= file.size(); at += size) {
            const Bytes page = file.subspan(at, size);
            if (plausibleBtreePage(page, at == 0 ? kFileHeader : 0, size)) ++count;
        }
        if (count > bestCount) {
            best = size;
            bestCount = count;
        }
    }
    return best;
}

// The pages the write-ahead log holds as of its last commit that checks out, by page number;
// its page size in `pageSize` (0: no usable log).
std::map<std::uint32_t, Bytes> committedFrames(Bytes wal, std::size_t& pageSize) {
    std::map<std::uint32_t, Bytes> committed;
    pageSize = 0;
    if (wal.size() < kWalHeader) return committed;
    const std::uint32_t magic = be32(&wal[0]);
    if (magic != 0x377f0682 && magic != 0x377f0683) return committed;
    const bool bigEndian = magic & 1;
    const std::size_t size = be32(&wal[8]);
    if (size < kMinPageSize || size > kMaxPageSize || (size & (size - 1))) return committed;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    auto checksum = [&](Bytes data) {
        for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
            std::uint32_t x0;
            std::uint32_t x1;
            std::memcpy(&x0, &data[i], 4);
            std::memcpy(&x1, &data[i + 4], 4);
            if (bigEndian != (std::endian::native == std::endian::big)) {
                x0 = __builtin_bswap32(x0);
                x1 = __builtin_bswap32(x1);
            }
            s0 += x0 + s1;
            s1 += x1 + s0;
        }
    };
    checksum(wal.subspan(0, 24));
    if (s0 != be32(&wal[24]) || s1 != be32(&wal[28])) return committed;
    pageSize = size;
    std::map<std::uint32_t, Bytes> pending;
    for (std::size_t at = kWalHeader; at + kFrameHeader + size <= wal.size();
         at += kFrameHeader + size) {
        const std::uint8_t* frame = &wal[at];
        if (std::memcmp(frame + 8, &wal[16], 8) != 0) break;  // salts of an older log
        checksum(wal.subspan(at, 8));
        checksum(wal.subspan(at + kFrameHeader, size));
        if (s0 != be32(frame + 16) || s1 != be32(frame + 20)) break;
        pending[be32(frame)] = wal.subspan(at + kFrameHeader, size);
        if (be32(frame + 4) != 0) {  // a commit: everything up to here counts
            for (auto& [number, page] : pending) committed[number] = page;
            pending.clear();
        }
    }
    return committed;
}

// A record's value: none (NULL), a number, or a text (blobs and floats do not occur in the
// store's tables and make the row no row of them).
using Field = std::variant<std::monostate, std::int64_t, std::string>;

std::optional<std::vector<Field>> record(Bytes payload) {
    std::size_t at = 0;
    const auto headerSize = varint(payload, at);
    if (!headerSize || *headerSize > payload.size() || *headerSize < at) return std::nullopt;
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
        const auto type = varint(payload, at);
        if (!type) return std::nullopt;
        types.push_back(*type);
    }
    std::size_t body = *headerSize;
    std::vector<Field> fields;
    for (const std::uint64_t type : types) {
        static constexpr std::array<std::size_t, 7> kIntegerBytes = {0, 1, 2, 3, 4, 6, 8};
        if (type == 0) {
            fields.emplace_back();
        } else if (type <= 6) {
            const std::size_t length = kIntegerBytes[type];
            if (body + length > payload.size()) return std::nullopt;
            std::int64_t value = static_cast<std::int8_t>(payload[body]);
            for (std::size_t i = 1; i < length; ++i) value = value * 256 + payload[body + i];
            fields.emplace_back(value);
            body += length;
        } else if (type == 8 || type == 9) {
            fields.emplace_back(static_cast<std::int64_t>(type - 8));
        } else if (type >= 13 && type % 2 == 1) {
            const std::size_t length = (type - 13) / 2;
            if (length > payload.size() - body) return std::nullopt;
            fields.emplace_back(std::string(reinterpret_cast<const char*>(&payload[body]), length));
            body += length;
        } else {
            return std::nullopt;
        }
    }
    return fields;
}

bool isText(const Field& f) {
    return std::holds_alternative<std::string>(f);
}
bool isNumber(const Field& f) {
    return std::holds_alternative<std::int64_t>(f);
}
const std::string& text(const Field& f) {
    return std::get<std::string>(f);
}
std::int64_t number(const Field& f) {
    return std::get<std::int64_t>(f);
}

// The pages of the damaged file as SQLite last committed them, and their rows. Nothing read
// is trusted for a size: the pages are those of the file and the log's frames, however they
// are numbered, so what is kept never exceeds what was read.
class Reader {
public:
    Reader(Bytes file, Bytes wal) {
        std::size_t walPageSize = 0;
        auto frames = committedFrames(wal, walPageSize);
        // A log that checks out names the page size for sure; else the pages tell.
        pageSize_ = walPageSize ? walPageSize : detectPageSize(file);
        if (!pageSize_) return;
        const bool header = file.size() >= kFileHeader && std::memcmp(file.data(), kMagic, 16) == 0;
        usable_ = pageSize_ - (header && file[20] < 64 ? file[20] : 0);
        filePages_.resize(file.size() / pageSize_);
        for (std::size_t index = 0; index < filePages_.size(); ++index) {
            filePages_[index] = file.subspan(index * pageSize_, pageSize_);
        }
        if (walPageSize == pageSize_) {
            for (const auto& [number, page] : frames) {
                if (number == 0) continue;
                if (number <= filePages_.size()) {
                    filePages_[number - 1] = page;
                } else {
                    // A number past the file's end (the database grew in the log, or the frame
                    // header says so): kept by number, one entry per frame.
                    logPages_[number] = page;
                }
            }
        }
    }

    std::size_t pageSize() const { return pageSize_; }

    // Calls `take` with the row id and record of every row of every readable table leaf page.
    template <class Take>
    void eachRow(Take take) const {
        for (std::size_t index = 0; index < filePages_.size(); ++index) {
            rowsOf(index + 1, filePages_[index], take);
        }
        for (const auto& [number, page] : logPages_) rowsOf(number, page, take);
    }

private:
    template <class Take>
    void rowsOf(std::size_t number, Bytes page, Take& take) const {
        const std::size_t header = number == 1 ? kFileHeader : 0;
        if (page.size() != pageSize_ || page[header] != kTableLeaf ||
            !plausibleBtreePage(page, header, usable_)) {
            return;
        }
        const std::size_t cells = be16(&page[header + 3]);
        for (std::size_t i = 0; i < cells; ++i) {
            std::size_t at = be16(&page[header + 8 + 2 * i]);
            const auto size = varint(page.first(usable_), at);
            const auto rowid = varint(page.first(usable_), at);
            if (!size || !rowid) continue;
            if (const auto payload = payloadAt(page, at, *size)) {
                if (auto fields = record(*payload)) {
                    take(static_cast<std::int64_t>(*rowid), std::move(*fields));
                }
            }
        }
    }

    std::size_t pageCount() const { return filePages_.size() + logPages_.size(); }

    // The page of that number; empty when neither the file nor the log holds it.
    Bytes page(std::uint32_t number) const {
        if (number == 0) return {};
        if (number <= filePages_.size()) return filePages_[number - 1];
        const auto it = logPages_.find(number);
        return it == logPages_.end() ? Bytes() : it->second;
    }

    // The payload of `size` bytes starting at `at` of a table leaf page, its overflow chain
    // joined; none when the chain is damaged.
    std::optional<std::vector<std::uint8_t>> payloadAt(Bytes page, std::size_t at,
                                                       std::uint64_t size) const {
        const std::size_t usable = usable_;
        const std::size_t maxLocal = usable - 35;
        std::size_t local = size;
        if (size > maxLocal) {
            const std::size_t minLocal = (usable - 12) * 32 / 255 - 23;
            local = minLocal + (size - minLocal) % (usable - 4);
            if (local > maxLocal) local = minLocal;
        }
        // No payload is longer than every page read put together.
        if (size > pageCount() * pageSize_ || at + local > usable) return std::nullopt;
        std::vector<std::uint8_t> payload(page.begin() + static_cast<std::ptrdiff_t>(at),
                                          page.begin() + static_cast<std::ptrdiff_t>(at + local));
        if (local == size) return payload;
        if (at + local + 4 > usable) return std::nullopt;
        std::uint32_t next = be32(&page[at + local]);
        // Each overflow page once at most: a loop in a damaged chain ends the payload.
        for (std::size_t hops = 0; payload.size() < size; ++hops) {
            if (hops >= pageCount()) return std::nullopt;
            const Bytes overflow = this->page(next);
            if (overflow.size() != pageSize_) return std::nullopt;
            const std::size_t part = std::min<std::size_t>(usable - 4, size - payload.size());
            payload.insert(payload.end(), overflow.begin() + 4,
                           overflow.begin() + 4 + static_cast<std::ptrdiff_t>(part));
            next = be32(&overflow[0]);
        }
        return payload;
    }

    std::size_t pageSize_ = 0;
    std::size_t usable_ = 0;
    // Page n of the file at n - 1 (as the log last committed it where it holds that page).
    std::vector<Bytes> filePages_;
    std::map<std::uint32_t, Bytes> logPages_;
};

// A row of the messages table: seq (its row id; the column itself is stored as NULL), id,
// chatter, chat_type, sender, receiver, group_sender, time, is_read, state, encrypted, bodies,
// ext (text or NULL) and, in a row written since digests were kept, digest (text or NULL), and
// since archive ids were kept, archive_id (text or NULL).
std::optional<SalvagedStore::Message> asMessage(std::int64_t rowid, std::vector<Field>& f) {
    if (f.size() < 13 || f.size() > 15 || !std::holds_alternative<std::monostate>(f[0])) {
        return std::nullopt;
    }
    for (const int column : {1, 2, 4, 5, 6, 11}) {
        if (!isText(f[column])) return std::nullopt;
    }
    for (const int column : {3, 7, 8, 9, 10}) {
        if (!isNumber(f[column])) return std::nullopt;
    }
    for (std::size_t column = 12; column < f.size(); ++column) {
        if (!isText(f[column]) && !std::holds_alternative<std::monostate>(f[column])) {
            return std::nullopt;
        }
    }
    SalvagedStore::Message m;
    m.seq = rowid;
    m.id = std::move(std::get<std::string>(f[1]));
    m.chatter = std::move(std::get<std::string>(f[2]));
    m.chatType = number(f[3]);
    m.sender = std::move(std::get<std::string>(f[4]));
    m.receiver = std::move(std::get<std::string>(f[5]));
    m.groupSender = std::move(std::get<std::string>(f[6]));
    m.time = number(f[7]);
    m.isRead = number(f[8]);
    m.state = number(f[9]);
    m.encrypted = number(f[10]);
    m.bodies = std::move(std::get<std::string>(f[11]));
    if (isText(f[12])) m.ext = std::move(std::get<std::string>(f[12]));
    if (f.size() >= 14 && isText(f[13])) m.digest = std::move(std::get<std::string>(f[13]));
    if (f.size() == 15 && isText(f[14])) m.archiveId = std::move(std::get<std::string>(f[14]));
    if (m.id.empty() || m.chatter.empty()) return std::nullopt;
    return m;
}

// A row of the conversations table: chatter, type, removed.
std::optional<SalvagedStore::Conversation> asConversation(const std::vector<Field>& f) {
    if (f.size() != 3 || !isText(f[0]) || !isNumber(f[1]) || !isNumber(f[2])) return std::nullopt;
    if (text(f[0]).empty()) return std::nullopt;
    return SalvagedStore::Conversation{text(f[0]), number(f[1]), number(f[2])};
}

// A row of the salvages table: the name of a damaged file beside the store, what was kept.
std::optional<std::string> asSalvage(const std::vector<Field>& f) {
    if (f.size() != 2 || !isText(f[0]) || !isNumber(f[1])) return std::nullopt;
    const std::string& name = text(f[0]);
    if (!name.starts_with("messages.sqlite.damaged-") || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

SalvagedStore SalvagedStore::read(const std::filesystem::path& database) {
    const std::optional<Data> file = readFile(database);
    const std::optional<Data> wal = readFile(database.string() + "-wal");
    return read(file ? Bytes(*file) : Bytes(), wal ? Bytes(*wal) : Bytes());
}

SalvagedStore SalvagedStore::read(Bytes file, Bytes wal) {
    SalvagedStore saved;
    const Reader reader(file, wal);
    saved.pageSize = reader.pageSize();
    if (!saved.pageSize) return saved;
    std::map<std::string, Conversation> conversations;
    std::set<std::string> salvages;
    reader.eachRow([&](std::int64_t rowid, std::vector<Field> fields) {
        if (auto message = asMessage(rowid, fields)) {
            saved.messages.push_back(std::move(*message));
        } else if (auto conversation = asConversation(fields)) {
            conversations.emplace(conversation->chatter, std::move(*conversation));
        } else if (auto salvage = asSalvage(fields)) {
            salvages.insert(std::move(*salvage));
        }
    });
    std::stable_sort(saved.messages.begin(), saved.messages.end(),
                     [](const Message& a, const Message& b) { return a.seq < b.seq; });
    saved.messages.erase(
        std::unique(saved.messages.begin(), saved.messages.end(),
                    [](const Message& a, const Message& b) { return a.seq == b.seq; }),
        saved.messages.end());
    for (auto& [chatter, conversation] : conversations) {
        saved.conversations.push_back(std::move(conversation));
    }
    saved.salvages.assign(salvages.begin(), salvages.end());
    return saved;
}

}  // namespace sys
