#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

// Reads the binary property-list format ("bplist00"): a header, the objects, a table of their
// offsets and a 32-byte trailer naming the sizes, the object count and the top object.
//
// Every offset, length and reference is checked against the bytes before it is followed; the
// tree is built without recursion and at most Plist::kMaxDepth deep. A container may be
// referred to once only (writers share scalars, never containers), which rules out cycles and
// exponential fan-out; shared scalars are copied within a memory budget of 64 bytes per byte
// of input (and 1 MiB).
class BinaryPlistReader {
public:
    BinaryPlistReader() = delete;

    static bool hasSignature(const Data& bytes);
    // None, with `error` saying why, for anything that is not a well-formed binary property
    // list of values Plist can write back.
    static std::optional<Value> read(const Data& bytes, std::string* error);
};

}  // namespace sys
