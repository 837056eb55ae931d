#include "tools/demoservice/ReplyBytes.h"

#include <algorithm>

#include "tools/demoservice/StorePool.h"

namespace demoservice {
namespace {

// The row of the BLOB: its rowid ("id"), the column's type ("type") and length ("size").
std::string blobRowQuery(const StoredBlob& where) {
    const std::string column = quoteIdentifier(where.column);
    return "SELECT rowid AS id, typeof(" + column + ") AS type, length(" + column +
           ") AS size FROM " + quoteIdentifier(where.table) + " WHERE " +
           quoteIdentifier(where.keyColumn) + " = ?";
}

class SharedBytes final : public ReplyBytes {
public:
    explicit SharedBytes(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    std::size_t size() const override { return bytes_->size(); }
    bool read(std::size_t offset, std::size_t length, std::string& out) const override {
        if (offset > bytes_->size()) return false;
        out.append(std::string_view(*bytes_).substr(offset, length));
        return true;
    }

private:
    const std::shared_ptr<const std::string> bytes_;
};

class StoredBytes final : public ReplyBytes {
public:
    StoredBytes(StorePool& stores, const StoredBlob& where, std::size_t size)
        : stores_(stores),
          table_(where.table),
          column_(where.column),
          rowQuery_(blobRowQuery(where)),
          key_(where.key),
          size_(size) {}

    std::size_t size() const override { return size_; }

    bool read(std::size_t offset, std::size_t length, std::string& out) const override {
        try {
            const StorePool::Lease lease = stores_.reader();
            Store& store = lease.store();
            const Store::Transaction snapshot(store, Store::Transaction::Kind::Read);
            const auto row = store.queryOne(rowQuery_, {key_});
            if (!row || static_cast<std::size_t>(row->get("size").asInt()) != size_) return false;
            return store.readBlob(table_, column_, row->get("id").asInt(), offset, length, out);
        } catch (const StoreError&) {
            return false;
        }
    }

private:
    StorePool& stores_;
    const std::string table_;
    const std::string column_;
    const std::string rowQuery_;
    const sys::Value key_;
    const std::size_t size_;
};

}  // namespace

std::shared_ptr<const ReplyBytes> sharedBytes(std::shared_ptr<const std::string> bytes) {
    return std::make_shared<SharedBytes>(std::move(bytes));
}

std::shared_ptr<const ReplyBytes> ownedBytes(std::string bytes) {
    return sharedBytes(std::make_shared<const std::string>(std::move(bytes)));
}

std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredBlob& where) {
    const auto row = store.queryOne(blobRowQuery(where), {where.key});
    if (!row || row->get("type").asString() != "blob") return nullptr;
    return std::make_shared<StoredBytes>(stores, where,
                                         static_cast<std::size_t>(row->get("size").asInt()));
}

}  // namespace demoservice
