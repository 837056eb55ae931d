/*
 * Registers an SQLite file system layer that wraps the default one and passes its calls on, except
 * for some reads of a main database file. Such a read, made while a ReadAheadScope stands on the
 * thread, may be served from the scope's block, which is filled when reads follow each other in
 * order. Closing, writing or truncating the block's file on that thread makes the scope forget it.
 * readAheadVfs() must run before a connection opens by its name, because it sets the lower layer
 * that layerOpen calls.
 */
#include "tools/demoservice/ReadAhead.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace demoservice {
namespace {

thread_local ReadAheadScope* currentScope = nullptr;

// A file of the layer: its own head, then the file of the layer below, which does the work.
struct LayerFile {
    // Must stay first: SQLite holds a pointer to this head, and layer() casts it back to the whole
    // struct.
    sqlite3_file base;
    sqlite3_file* below;
    bool mainFile;
};

LayerFile& layer(sqlite3_file* file) {
    return *reinterpret_cast<LayerFile*>(file);
}
sqlite3_file* below(sqlite3_file* file) {
    return layer(file).below;
}

// Copies the page from the scope's block, reading a new block when the read goes on in order;
// false when the layer below should read it as it is.
bool readFromBlock(ReadAheadScope& scope, sqlite3_file* file, void* out, int amount,
                   sqlite3_int64 offset) {
    const auto count = static_cast<std::size_t>(amount);
    const auto inBlock = [&] {
        return scope.file == file && offset >= scope.start &&
               offset + amount <= scope.start + static_cast<std::int64_t>(scope.length);
    };
    // Judged before the next lines overwrite lastEnd: after 4096 bytes read at 8192, only a read
    // at 12288 goes on in order.
    const bool inOrder = scope.lastFile == file && scope.lastEnd == offset;
    scope.lastFile = file;
    scope.lastEnd = offset + amount;
    if (!inBlock()) {
        // With 10000 bytes wanted and 4096-byte pages, the first read goes below and leaves 5904.
        // The second, in order, fills a block of 5904 and leaves 1808. The third reaches past that
        // block and needs more than is left, so it goes below too.
        if (!inOrder || count > std::min(scope.left, ReadAheadScope::kBlockBytes)) return false;
        sqlite3_file* real = below(file);
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || offset >= size) return false;
        const auto length = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(std::min(scope.left, ReadAheadScope::kBlockBytes)),
            size - offset));
        // Near the end of the file the layer below must answer, as SQLite expects its short-read
        // result and zero filling.
        if (length < count) return false;
        // Forgotten before the block is overwritten, so that a failed read cannot leave the old
        // range describing changed bytes.
        scope.file = nullptr;
        if (real->pMethods->xRead(real, scope.block, static_cast<int>(length), offset) !=
            SQLITE_OK) {
            return false;
        }
        scope.file = file;
        scope.start = offset;
        scope.length = length;
    }
    std::memcpy(out, scope.block + (offset - scope.start), count);
    return true;
}

int layerClose(sqlite3_file* file) {
    // SQLite may reuse this memory for another file, whose address would then match the old block.
    if (ReadAheadScope* scope = currentScope; scope && scope->file == file) scope->file = nullptr;
    sqlite3_file* real = below(file);
    const int result = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return result;
}
int layerRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    ReadAheadScope* scope = currentScope;
    if (scope && layer(file).mainFile && amount > 0) {
        const bool fromBlock = readFromBlock(*scope, file, out, amount, offset);
        // Lowered after the block was sized, so that the block's size still counts this page.
        // Reads that go below count as well, and the minimum keeps the unsigned value from
        // wrapping.
        scope->left -= std::min(scope->left, static_cast<std::size_t>(amount));
        if (fromBlock) return SQLITE_OK;
    }
    return below(file)->pMethods->xRead(below(file), out, amount, offset);
}
int layerWrite(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
    if (ReadAheadScope* scope = currentScope; scope && scope->file == file) scope->file = nullptr;
    return below(file)->pMethods->xWrite(below(file), in, amount, offset);
}
int layerTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (ReadAheadScope* scope = currentScope; scope && scope->file == file) scope->file = nullptr;
    return below(file)->pMethods->xTruncate(below(file), size);
}
int layerSync(sqlite3_file* file, int flags) {
    return below(file)->pMethods->xSync(below(file), flags);
}
int layerFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return below(file)->pMethods->xFileSize(below(file), size);
}
int layerLock(sqlite3_file* file, int lock) {
    return below(file)->pMethods->xLock(below(file), lock);
}
int layerUnlock(sqlite3_file* file, int lock) {
    return below(file)->pMethods->xUnlock(below(file), lock);
}
int layerCheckReservedLock(sqlite3_file* file, int* out) {
    return below(file)->pMethods->xCheckReservedLock(below(file), out);
}
int layerFileControl(sqlite3_file* file, int op, void* argument) {
    return below(file)->pMethods->xFileControl(below(file), op, argument);
}
int layerSectorSize(sqlite3_file* file) {
    return below(file)->pMethods->xSectorSize(below(file));
}
int layerDeviceCharacteristics(sqlite3_file* file) {
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}
int layerShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return below(file)->pMethods->xShmMap(below(file), region, size, extend, out);
}
int layerShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return below(file)->pMethods->xShmLock(below(file), offset, n, flags);
}
void layerShmBarrier(sqlite3_file* file) {
    below(file)->pMethods->xShmBarrier(below(file));
}
int layerShmUnmap(sqlite3_file* file, int deleteFlag) {
    return below(file)->pMethods->xShmUnmap(below(file), deleteFlag);
}
// Pages SQLite takes through memory mapping come this way instead of through layerRead, so they
// neither use the block nor lower what is left.
int layerFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return below(file)->pMethods->xFetch(below(file), offset, amount, out);
}
int layerUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return below(file)->pMethods->xUnfetch(below(file), offset, page);
}

// The methods of the layer's files, of the version of the layer below (each version adds some).
sqlite3_io_methods methodsOf(int version) {
    sqlite3_io_methods methods{};
    // Capped at 3, the newest version whose methods are filled in here.
    methods.iVersion = std::min(version, 3);
    methods.xClose = layerClose;
    methods.xRead = layerRead;
    methods.xWrite = layerWrite;
    methods.xTruncate = layerTruncate;
    methods.xSync = layerSync;
    methods.xFileSize = layerFileSize;
    methods.xLock = layerLock;
    methods.xUnlock = layerUnlock;
    methods.xCheckReservedLock = layerCheckReservedLock;
    methods.xFileControl = layerFileControl;
    methods.xSectorSize = layerSectorSize;
    methods.xDeviceCharacteristics = layerDeviceCharacteristics;
    if (version >= 2) {
        methods.xShmMap = layerShmMap;
        methods.xShmLock = layerShmLock;
        methods.xShmBarrier = layerShmBarrier;
        methods.xShmUnmap = layerShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = layerFetch;
        methods.xUnfetch = layerUnfetch;
    }
    return methods;
}

const sqlite3_io_methods* methodsFor(int version) {
    // Static because open files keep pointers into this table. A version of 4 uses the last entry,
    // 0 the first.
    static const sqlite3_io_methods kMethods[] = {methodsOf(1), methodsOf(2), methodsOf(3)};
    return &kMethods[std::clamp(version, 1, 3) - 1];
}

sqlite3_vfs* belowVfs = nullptr;

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    LayerFile& opened = layer(file);
    // SQLite calls xClose after an open, even a failed one, whenever this is set, so it starts out
    // null.
    opened.base.pMethods = nullptr;
    // The lower file lies right behind this struct, in the room szOsFile asked SQLite for.
    opened.below = reinterpret_cast<sqlite3_file*>(&opened + 1);
    opened.mainFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int result = belowVfs->xOpen(belowVfs, name, opened.below, flags, outFlags);
    // Follows the lower file and not the result: if a failed open left methods there, xClose must
    // still reach it.
    if (opened.below->pMethods) opened.base.pMethods = methodsFor(opened.below->pMethods->iVersion);
    return result;
}

}  // namespace

ReadAheadScope::ReadAheadScope(std::size_t bytes) : left(bytes), outer_(currentScope) {
    // Small enough to come from the heap and stay with the thread.
    thread_local std::vector<char> threadBlock(kBlockBytes);
    block = threadBlock.data();
    currentScope = this;
}

ReadAheadScope::~ReadAheadScope() {
    // Scopes on a thread nest, so they must end in the reverse order of their beginning.
    currentScope = outer_;
}

ReadAheadScope* ReadAheadScope::current() {
    return currentScope;
}

const char* readAheadVfs() {
    static constexpr const char* kName = "drapolix-read-ahead";
    static std::once_flag registered;
    std::call_once(registered, [] {
        belowVfs = sqlite3_vfs_find(nullptr);
        // The copy takes over the default's other methods and its pAppData. It is static because
        // SQLite keeps the pointer after registration.
        static sqlite3_vfs vfs = *belowVfs;
        vfs.pNext = nullptr;
        vfs.zName = kName;
        vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + belowVfs->szOsFile;
        vfs.xOpen = layerOpen;
        // Zero leaves the default file system as it is, so only connections that ask for this name
        // use the layer.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

}  // namespace demoservice
