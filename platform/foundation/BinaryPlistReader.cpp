/*
 * Turns the bytes of a binary property list into a Value tree. The trailer is read first, because
 * it sets the field sizes, the object count and the table position that every later lookup depends
 * on. After that, a reference is resolved to a described object whose extent has been checked, and
 * the code that decodes the content relies on that check. Containers wait on an explicit stack
 * while their elements are read, and each one joins its parent when it is complete. A failure at
 * any depth gives up the whole document with a reason, so a partial tree is never returned.
 */
#include "platform/foundation/BinaryPlistReader.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/foundation/Plist.h"
#include "platform/foundation/Utf8.h"

namespace sys {
namespace {

// Its length is also the lowest offset an object may have, and the two version digits must match
// too.
constexpr std::string_view kSignature = "bplist00";
constexpr std::size_t kTrailerSize = 32;

// The high nibble of an object's marker byte.
enum ObjectKind : std::uint8_t {
    kSimple = 0x0,  // 0x08 false, 0x09 true; null and fill have no Value form here
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAsciiText = 0x5,
    kUtf16Text = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kOrderedSet = 0xB,
    kSet = 0xC,
    kDictionary = 0xD,
};

bool isContainerKind(std::uint8_t kind) {
    return kind == kArray || kind == kOrderedSet || kind == kSet || kind == kDictionary;
}

class BinaryReader {
public:
    // Keeps only a reference to `bytes`, which must outlive the reader. An input of 100 bytes gets
    // a budget of 6400 + 1048576 = 1054976 bytes.
    BinaryReader(const Data& bytes, std::string* error)
        : bytes_(bytes), error_(error), budget_(64 * std::uint64_t{bytes.size()} + (1u << 20)) {}

    std::optional<Value> read();

private:
    // Comes from objectAt, which has checked that `length` units from `payload` end by the offset
    // table. For numbers, dates and UIDs `length` is the size in bytes.
    struct Object {
        std::uint8_t kind = 0;
        std::uint8_t info = 0;
        std::uint64_t length = 0;  // elements of a container, units of a text, bytes of data
        std::size_t payload = 0;   // where the object's content starts
    };
    // An open container; exactly one of the two pointers is set.
    struct Frame {
        Frame(const Object& o, std::string k) : object(o), key(std::move(k)) {}
        DictionaryPtr dictionary;
        ArrayPtr array;
        Object object;
        // The next slot to read; the container is complete when this equals `object.length`.
        std::uint64_t next = 0;
        std::string key;  // under which the finished container goes into its parent
        Value value() const { return dictionary ? Value(dictionary) : Value(array); }
    };

    // Gives nullopt, so a function returning any kind of optional can report and leave in one
    // statement; `refuse` does the same for those returning bool.
    std::nullopt_t fail(const char* why) {
        if (error_) *error_ = why;
        return std::nullopt;
    }
    bool refuse(const char* why) {
        fail(why);
        return false;
    }
    // A big-endian unsigned number of `size` (1..8) bytes at `pos`, if the bytes hold it.
    std::optional<std::uint64_t> number(std::uint64_t pos, std::size_t size) const;
    bool readTrailer();
    std::optional<Object> objectAt(std::uint64_t ref);
    std::optional<std::uint64_t> refAt(const Object& container, std::uint64_t slot);
    std::optional<Value> scalar(const Object& object);
    std::optional<std::string> text(const Object& object);
    // Memory the values read so far take: shared objects are copied, so without a bound a
    // small file could ask for any amount.
    bool spend(std::uint64_t bytes);
    void open(const Object& object, std::string key);
    static void add(Frame& frame, std::string key, Value value);

    const Data& bytes_;
    std::string* error_;
    std::uint64_t budget_;
    // Bytes per entry of the offset table; `refSize_` is the bytes per reference inside a
    // container.
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;  // objects lie in [8, tableOffset_)
    // Indexed by object number. A mark is set when a container opens and stays after it closes, so
    // it catches a second use as well as a cycle.
    std::vector<bool> containerUsed_;
    // The innermost open container is at the back, and its parent lies just below it.
    std::vector<Frame> stack_;
};

std::optional<std::uint64_t> BinaryReader::number(std::uint64_t pos, std::size_t size) const {
    // The position is compared first so that the subtraction cannot wrap, and `pos + size` is
    // never formed, since a huge `pos` could overflow it.
    if (size == 0 || size > 8 || pos > bytes_.size() || bytes_.size() - pos < size) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // The bytes 01 02 give (0x01 << 8) | 0x02 = 258.
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[pos + i];
    return value;
}

bool BinaryReader::readTrailer() {
    const std::size_t size = bytes_.size();
    // The least is 8 + 1 + 32 = 41 bytes. This also makes the unchecked trailer reads below fall
    // inside the data.
    if (size < kSignature.size() + 1 + kTrailerSize) return refuse("too short for a property list");
    const std::size_t trailer = size - kTrailerSize;
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
        return refuse("bad integer sizes in the trailer");
    }
    objectCount_ = *number(trailer + 8, 8);
    topObject_ = *number(trailer + 16, 8);
    tableOffset_ = *number(trailer + 24, 8);
    if (objectCount_ == 0 || topObject_ >= objectCount_) return refuse("bad object count");
    // Dividing avoids an overflow in count times entry size: 20 bytes of table with 2-byte entries
    // allow at most 10 objects. It also ties the count to the file's size before `containerUsed_`
    // is allocated from it.
    if (tableOffset_ <= kSignature.size() || tableOffset_ >= trailer ||
        objectCount_ > (trailer - tableOffset_) / offsetSize_) {
        return refuse("the offset table lies outside the file");
    }
    containerUsed_.assign(objectCount_, false);
    return true;
}

std::optional<BinaryReader::Object> BinaryReader::objectAt(std::uint64_t ref) {
    if (ref >= objectCount_) return fail("a reference to a missing object");
    // The product cannot overflow, since `ref` is below a count whose whole table is known to fit
    // in the file.
    const auto offset = number(tableOffset_ + ref * offsetSize_, offsetSize_);
    if (!offset || *offset < kSignature.size() || *offset >= tableOffset_) {
        return fail("an object offset outside the objects");
    }
    Object object;
    // A marker of 0x5F splits into kind 5, an ASCII text, and info 15, which says that the length
    // is stored separately.
    const std::uint8_t marker = bytes_[*offset];
    object.kind = marker >> 4;
    object.info = marker & 0x0F;
    object.length = object.info;
    object.payload = static_cast<std::size_t>(*offset) + 1;

    const bool counted = object.kind == kData || object.kind == kAsciiText ||
                         object.kind == kUtf16Text || isContainerKind(object.kind);
    // For 5F 10 14 the length marker 0x10 means an integer of one byte, 0x14 gives 20 characters,
    // and the payload starts three bytes after the object's own marker.
    if (counted && object.info == 0x0F) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        const auto lengthMarker = number(object.payload, 1);
        if (!lengthMarker || (*lengthMarker >> 4) != kInteger || (*lengthMarker & 0x0F) > 3) {
            return fail("a bad length");
        }
        const std::size_t lengthSize = std::size_t{1} << (*lengthMarker & 0x0F);
        const auto length = number(object.payload + 1, lengthSize);
        if (!length) return fail("a bad length");
        object.length = *length;
        object.payload += 1 + lengthSize;
    }

    std::uint64_t unit = 0;  // bytes per unit of length
    switch (object.kind) {
        case kSimple:
            unit = 0;
            break;
        case kInteger:
        case kReal:
            // The size is a power of two: info 3 means 8 bytes, and the largest accepted, 4, means
            // 16.
            if (object.info > 4) return fail("a number of a bad size");
            object.length = std::uint64_t{1} << object.info;
            unit = 1;
            break;
        case kDate:
            // Fixed here whatever the info says, so the bounds check covers the 8 bytes; `scalar`
            // refuses a date whose info is not 3.
            object.length = 8;
            unit = 1;
            break;
        case kUid:
            // The info is one less than the byte count, so 0 means 1 byte and 15 means 16.
            object.length = std::uint64_t{object.info} + 1;
            unit = 1;
            break;
        case kData:
        case kAsciiText:
            unit = 1;
            break;
        case kUtf16Text:
            unit = 2;
            break;
        case kArray:
        case kOrderedSet:
        case kSet:
            unit = refSize_;
            break;
        case kDictionary:
            // Each entry takes two references, one for the key and one for the value.
            unit = 2 * refSize_;
            break;
        default:
            return fail("an unknown object type");
    }
    // The payload is compared first so the subtraction cannot wrap, and dividing by `unit` keeps a
    // huge length from overflowing a product. With 9 bytes left, a UTF-16 text may have at most 4
    // units.
    if (object.payload > tableOffset_ ||
        (unit != 0 && object.length > (tableOffset_ - object.payload) / unit)) {
        return fail("an object runs past the end of the objects");
    }
    return object;
}

std::optional<std::uint64_t> BinaryReader::refAt(const Object& container, std::uint64_t slot) {
    // In a dictionary of n entries, slots 0 to n-1 are keys and n to 2n-1 are values. The number
    // read is not yet known to name an object; objectAt checks that.
    const auto ref = number(container.payload + slot * refSize_, refSize_);
    if (!ref) return fail("a reference outside the file");
    return ref;
}

bool BinaryReader::spend(std::uint64_t bytes) {
    // Compared before subtracting, because the budget is unsigned and would wrap. Nothing is ever
    // given back to it.
    if (bytes > budget_) return refuse("the decoded values grow too large");
    budget_ -= bytes;
    return true;
}

// Serves both text values and dictionary keys, so a key of any other kind ends in the last branch.
std::optional<std::string> BinaryReader::text(const Object& object) {
    std::string out;
    if (object.kind == kAsciiText) {
        out.assign(reinterpret_cast<const char*>(bytes_.data()) + object.payload,
                   static_cast<std::size_t>(object.length));
        for (const char c : out) {
            if (static_cast<unsigned char>(c) >= 0x80) return fail("a text that is not ASCII");
        }
    } else if (object.kind == kUtf16Text) {
        out.reserve(static_cast<std::size_t>(object.length));
        for (std::uint64_t i = 0; i < object.length; ++i) {
            char32_t unit = static_cast<char32_t>(*number(object.payload + 2 * i, 2));
            // A high and a low surrogate make one character: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600, and the extra step of `i` skips the low half. An unpaired one
            // goes on to `append` unchanged.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < object.length) {
                const auto low = static_cast<char32_t>(*number(object.payload + 2 * (i + 1), 2));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (!Utf8::append(out, unit)) return fail("a text with a lone surrogate");
        }
    } else {
        return fail("a dictionary key that is not text");
    }
    if (!Plist::isStorableText(out)) return fail("a text with a NUL character");
    // Charged on every read, so a text that many slots refer to pays for each copy.
    if (!spend(out.size())) return std::nullopt;
    return out;
}

std::optional<Value> BinaryReader::scalar(const Object& object) {
    if (!spend(sizeof(Value))) return std::nullopt;
    const std::size_t pos = object.payload;
    switch (object.kind) {
        case kSimple:
            if (object.info == 0x8) return Value(false);
            if (object.info == 0x9) return Value(true);
            return fail("a null or fill object, which has no value form");
        case kInteger:
        case kUid: {
            // Wider integers keep their low 64 bits, the pattern writers give unsigned values.
            const std::size_t size = static_cast<std::size_t>(object.length);
            // A 16-byte integer is read from its ninth byte on. Shorter ones are not
            // sign-extended: the single byte FF gives 255, while eight of them give -1.
            const std::size_t low = size > 8 ? 8 : size;
            return Value(static_cast<std::int64_t>(*number(pos + size - low, low)));
        }
        case kReal:
            // The sizes 1, 2 and 16 pass objectAt but have no floating-point form here, so they
            // are refused below.
            if (object.length == 4) {
                return Value(static_cast<double>(
                    std::bit_cast<float>(static_cast<std::uint32_t>(*number(pos, 4)))));
            }
            if (object.length == 8) return Value(std::bit_cast<double>(*number(pos, 8)));
            return fail("a real of a bad size");
        case kDate: {
            if (object.info != 3) return fail("a date of a bad size");
            // The file counts seconds from 2001, so the offset is added to count from 1970.
            const double since2001 = std::bit_cast<double>(*number(pos, 8));
            const Date date{since2001 + Plist::kSecondsFrom1970To2001};
            if (!Plist::isStorableDate(date)) return fail("a date outside the property-list range");
            return Value(date);
        }
        case kData: {
            // Paid for before the bytes are copied.
            if (!spend(object.length)) return std::nullopt;
            const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(pos);
            return Value(Data(begin, begin + static_cast<std::ptrdiff_t>(object.length)));
        }
        case kAsciiText:
        case kUtf16Text: {
            auto out = text(object);
            if (!out) return std::nullopt;
            return Value(std::move(*out));
        }
        default:
            return fail("an unknown object type");
    }
}

void BinaryReader::open(const Object& object, std::string key) {
    // The caller must have charged the budget for `length` elements, since room for all of them is
    // reserved here. Adding the frame may move the others, so references into `stack_` do not
    // survive this call.
    Frame& frame = stack_.emplace_back(object, std::move(key));
    const auto count = static_cast<std::size_t>(object.length);
    if (object.kind == kDictionary) {
        frame.dictionary = std::make_shared<Dictionary>();
        frame.dictionary->reserve(count);
    } else {
        frame.array = std::make_shared<Array>();
        frame.array->reserve(count);
    }
}

// Sets and ordered sets become arrays in file order, and the key is ignored for them. Repeated
// dictionary keys are accepted here and dealt with when the dictionary closes.
void BinaryReader::add(Frame& frame, std::string key, Value value) {
    if (frame.object.kind == kDictionary) {
        frame.dictionary->append(std::move(key), std::move(value));
    } else {
        frame.array->push_back(std::move(value));
    }
}

std::optional<Value> BinaryReader::read() {
    if (!readTrailer()) return std::nullopt;
    // Opens a container object as a new frame (giving none), or reads a scalar.
    const auto openOrRead = [&](std::uint64_t ref, std::string key) -> std::optional<Value> {
        const auto object = objectAt(ref);
        if (!object) return std::nullopt;
        if (!isContainerKind(object->kind)) return scalar(*object);
        if (containerUsed_[ref]) return fail("a container that is its own element or shared");
        // Marked before its elements are read, so a container that refers to itself is caught on
        // the way down.
        containerUsed_[ref] = true;
        const std::uint64_t entry =
            object->kind == kDictionary ? sizeof(Dictionary::Entry) : sizeof(Value);
        // The division guards the product against overflow. A one-byte reference can cost a whole
        // Value or Entry, so the space is charged before `open` reserves it.
        if (object->length > budget_ / entry || !spend(object->length * entry + sizeof(Value))) {
            return fail("the decoded values grow too large");
        }
        open(*object, std::move(key));
        // An empty Value means that a frame was opened. It cannot be mistaken for a scalar,
        // because null objects are refused.
        return Value();
    };

    // A scalar at the top is the whole document, and a failure ends here too; otherwise the stack
    // now holds one frame.
    if (auto top = openOrRead(topObject_, {}); !top || !top->isNone()) return top;
    while (true) {
        Frame& frame = stack_.back();
        // An empty container closes here at once, without any reference being read.
        if (frame.next == frame.object.length) {
            if (frame.dictionary) frame.dictionary->removeDuplicateKeys();
            Value done = frame.value();
            // The key is taken out before the pop destroys the frame that holds it.
            std::string key = std::move(frame.key);
            stack_.pop_back();
            if (stack_.empty()) return done;
            add(stack_.back(), std::move(key), std::move(done));
            continue;
        }
        if (stack_.size() > static_cast<std::size_t>(Plist::kMaxDepth)) {
            return fail("nested too deeply");
        }
        // Advanced before the element is read, since `frame` may no longer be valid afterwards.
        const std::uint64_t slot = frame.next++;
        std::string key;
        std::uint64_t valueSlot = slot;
        if (frame.object.kind == kDictionary) {
            const auto keyRef = refAt(frame.object, slot);
            if (!keyRef) return std::nullopt;
            const auto keyObject = objectAt(*keyRef);
            if (!keyObject) return std::nullopt;
            auto keyText = text(*keyObject);
            if (!keyText) return std::nullopt;
            key = std::move(*keyText);
            // All the keys come before all the values: with 3 entries, the key in slot 1 belongs
            // to the value in slot 4.
            valueSlot = slot + frame.object.length;
        }
        const auto ref = refAt(frame.object, valueSlot);
        if (!ref) return std::nullopt;
        // `frame` may move when a container opens: it is not used past this point.
        auto value = openOrRead(*ref, key);
        if (!value) return std::nullopt;
        // A scalar is added now. A container just opened took a copy of the key in its frame and
        // is added when it closes.
        if (!value->isNone()) add(stack_.back(), std::move(key), std::move(*value));
    }
}

}  // namespace

bool BinaryPlistReader::hasSignature(const Data& bytes) {
    // The size test comes first so that the comparison never reads past a short input.
    return bytes.size() >= kSignature.size() &&
           std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) == 0;
}

// `error` may be null, and it is left untouched on success.
std::optional<Value> BinaryPlistReader::read(const Data& bytes, std::string* error) {
    if (!hasSignature(bytes)) {
        if (error) *error = "not a binary property list";
        return std::nullopt;
    }
    return BinaryReader(bytes, error).read();
}

}  // namespace sys
