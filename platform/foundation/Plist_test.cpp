/*
 * Checks the property-list reader and writer from both sides. Values go out through encode or
 * write and must come back equal from decode or read in both formats, while values with no stored
 * form must be refused without touching the disk. The reader is also fed bytes the writer did not
 * make: small builders assemble binary objects, offset table and trailer by hand, or nest arrays
 * to a chosen depth. Those inputs are either damaged, and must give an error, or valid in ways
 * other writers use, and must decode to a known value.
 */
#include "platform/foundation/Plist.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/foundation/File.h"
#include "testing/SandboxTest.h"

namespace {

using sys::Plist;
using sys::Value;

// A binary property list from encoded objects, one-byte references, four-byte offsets.
sys::Data binaryPlist(const std::vector<sys::Data>& objects, std::uint64_t top = 0,
                      std::uint8_t refSize = 1) {
    // References inside the objects are written by the caller, index by index; here only the
    // places of the objects are worked out and the trailer filled in. Nothing is validated, which
    // lets a test build broken files.
    sys::Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        // The offset is taken before the object is appended. The first is 8, just after the
        // header; if that object is two bytes long, the next is 10.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    // Must be read before the offsets are appended, since from then on the size no longer marks
    // the start of the table.
    const std::uint64_t table = out.size();
    // Appends the highest byte first: the value 0x0108 in four bytes becomes 00 00 01 08.
    const auto bigEndian = [&](std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    for (const std::uint32_t offset : offsets) bigEndian(offset, 4);
    // Starts the 32-byte trailer: six zero bytes, the two widths, then object count, top object
    // and table position in eight bytes each. The reader finds it from the end of the file, so
    // nothing may follow it.
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    // Only declares the width. It has to match how the caller encoded the references, or the
    // reader would split them at the wrong places.
    out.push_back(refSize);
    bigEndian(objects.size(), 8);
    bigEndian(top, 8);
    bigEndian(table, 8);
    return out;
}

sys::Data bytesOf(std::string_view text) {
    return sys::Data(text.begin(), text.end());
}

// Arrays nested `depth` deep around an empty one, in the binary format.
sys::Data nestedBinaryArrays(std::size_t depth) {
    // Object i is a one-element array that refers to object i + 1, and the last is empty. A depth
    // of 2 gives three objects, 0 to 1 to 2, with the empty array at depth 2. References take four
    // bytes because 100,000 objects cannot be numbered in one.
    std::vector<sys::Data> objects;
    for (std::size_t i = 0; i < depth; ++i) {
        const auto next = static_cast<std::uint32_t>(i + 1);
        objects.push_back({0xA1, static_cast<std::uint8_t>(next >> 24),
                           static_cast<std::uint8_t>(next >> 16),
                           static_cast<std::uint8_t>(next >> 8), static_cast<std::uint8_t>(next)});
    }
    objects.push_back({0xA0});
    return binaryPlist(objects, 0, 4);
}

// Here `depth` counts all the arrays, the innermost included, so that one sits at depth - 1. The
// other two nesting helpers put theirs at `depth`.
std::string nestedXmlArrays(std::size_t depth) {
    std::string text = "<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i) text += "<array>";
    for (std::size_t i = 0; i < depth; ++i) text += "</array>";
    return text + "</plist>";
}

// Wraps from the inside out, giving depth + 1 arrays in all.
Value nestedArrays(std::size_t depth) {
    Value value = Value::array({});
    for (std::size_t i = 0; i < depth; ++i) value = Value::array({value});
    return value;
}

class PlistTest : public testing::SandboxTest {
protected:
    // One value with the kinds that are easy to lose: both ends of the 64-bit range, empty
    // containers, markup characters and non-ASCII text. 0.1 has no exact binary fraction, so the
    // XML text needs enough digits to give the same double back. The date is in whole seconds so
    // that both formats can hold it.
    static Value sample() {
        return Value::dictionary({
            {"zeta", "女神 <&> \"quoted\""},
            {"alpha", Value::array({1, -5, INT64_MIN, 2.5, true, false})},
            {"nested", Value::dictionary({{"data", sys::Data{0, 1, 255}},
                                          {"empty", Value::array({})},
                                          {"inner", Value::dictionary({})}})},
            {"date", sys::Date{1700000000}},
            {"big", INT64_MAX},
            {"tenth", 0.1},
        });
    }
};

TEST_F(PlistTest, RoundTripsInBothFormats) {
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto path = sandbox() / "round.plist";
        ASSERT_TRUE(Plist::write(path, sample(), format));
        const auto back = Plist::read(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sample()) << back->description();
        EXPECT_EQ(back->asDictionary()->keys(), sample().asDictionary()->keys());
        // Booleans stay booleans and integers stay integers.
        EXPECT_TRUE((*back)["alpha"].at(4).isBool());
        EXPECT_TRUE((*back)["alpha"].at(0).isInt());
        EXPECT_TRUE((*back)["date"].isDate());
    }
}

TEST_F(PlistTest, BinaryKeepsFractionsOfSeconds) {
    // Counted from 2001 this is 721692800.25, which a double holds exactly, so the dates can be
    // compared without a tolerance.
    const Value date(sys::Date{1700000000.25});
    const auto bytes = Plist::encode(date, Plist::Format::Binary);
    ASSERT_TRUE(bytes);
    const auto back = Plist::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asDate(), date.asDate());
}

TEST_F(PlistTest, ValuesWithoutPropertyListFormAreRefusedAndNothingIsWritten) {
    // The bad part sits at the top, in a dictionary and three containers down, so a check of the
    // outermost value alone would not pass. The last string is given its length, 10, because a
    // plain literal would end at the NUL.
    const Value cases[] = {
        Value::null(),
        Value(),
        Value::dictionary({{"ok", 1}, {"bad", Value::null()}}),
        Value::array({1, Value::array({Value::dictionary({{"deep", Value()}})})}),
        Value(std::string("nul\0inside", 10)),
    };
    const auto fresh = sandbox() / "fresh.plist";
    // Two targets: a path where no file may appear, and a file whose bytes must stay as they were.
    const auto existing = sandbox() / "existing.plist";
    ASSERT_TRUE(Plist::write(existing, sample()));
    const auto before = sys::readFile(existing);
    for (const auto& value : cases) {
        std::string error;
        EXPECT_FALSE(Plist::write(fresh, value, Plist::Format::Binary, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_FALSE(Plist::write(existing, value, Plist::Format::Xml));
        EXPECT_EQ(sys::readFile(existing), before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary left behind
}

TEST_F(PlistTest, WriteHonoursPermissions) {
    const auto path = sandbox() / "private.plist";
    using std::filesystem::perms;
    ASSERT_TRUE(Plist::write(path, sample(), Plist::Format::Binary,
                             perms::owner_read | perms::owner_write));
    // The word struct is needed, since the function stat has the same name.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PlistTest, CorruptOrTruncatedInputGivesNone) {
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto bytes = Plist::encode(sample(), format);
        ASSERT_TRUE(bytes);
        // Every cut short enough to lose the dictionary's end must be refused, not crash.
        const std::size_t usable =
            format == Plist::Format::Xml ? bytes->size() - 20 : bytes->size();
        // Starts at 0, so empty input is covered too. The binary format ends in its trailer, so
        // there even a cut of one byte must be refused.
        for (std::size_t length = 0; length < usable; ++length) {
            const sys::Data cut(bytes->begin(), bytes->begin() + static_cast<long>(length));
            EXPECT_FALSE(Plist::decode(cut)) << length;
        }
        sys::Data flipped = *bytes;
        for (std::size_t i = 0; i < flipped.size(); ++i) {
            // The same XOR twice restores the byte: 0x62 becomes 0x38, then 0x62 again. Each pass
            // therefore damages a single byte of an otherwise good file.
            flipped[i] ^= 0x5A;
            (void)Plist::decode(flipped);  // any result but a crash will do
            flipped[i] ^= 0x5A;
        }
    }
    const std::string garbage = "not a plist at all";
    EXPECT_FALSE(Plist::decode(sys::Data(garbage.begin(), garbage.end())));
    std::string error;
    EXPECT_FALSE(Plist::read(sandbox() / "missing.plist", &error));
    EXPECT_FALSE(error.empty());
}

// Files that crashed the reader of the library: each gives an error, whatever it holds.
TEST_F(PlistTest, HostileFilesGiveAnErrorNotACrash) {
    // Object 0 is a dictionary of one pair, key 1 and value 2. The key is UTF-16 with two units,
    // 'a' and U+0000; the value is the ASCII string "x".
    const sys::Data keyWithNul = binaryPlist({{0xD1, 1, 2}, {0x62, 0, 'a', 0, 0}, {0x51, 'x'}});
    const struct {
        const char* name;
        sys::Data bytes;
    } cases[] = {
        {"UTF-16 key holding U+0000", keyWithNul},
        {"binary arrays nested 100,000 deep", nestedBinaryArrays(100000)},
        {"XML arrays nested 1,000,000 deep", bytesOf(nestedXmlArrays(1000000))},
        {"an array that holds itself", binaryPlist({{0xA1, 0}})},
        {"a container shared by two parents", binaryPlist({{0xA2, 1, 1}, {0xA0}})},
        // 16384 references to one 1 MiB object: 16 GiB if every copy were made.
        {"a shared object copied past the memory budget",
         [] {
             // The low four bits 0xF say that the count follows as an integer object: 0x12
             // announces four bytes, here 0x00004000. The references after it all name object 1,
             // so the file itself stays little over 1 MiB.
             std::vector<sys::Data> objects{sys::Data(1, 0xAF)};
             objects[0].insert(objects[0].end(), {0x12, 0, 0, 0x40, 0});  // 16384 elements
             objects[0].insert(objects[0].end(), 16384, 1);
             sys::Data text{0x4F, 0x12, 0, 0x10, 0, 0};  // 1 MiB of data
             // Keeps the six header bytes and adds the 0x100000 bytes of content they announce.
             text.resize(text.size() + (1 << 20), 'x');
             objects.push_back(text);
             return binaryPlist(objects);
         }()},
        {"a UTF-16 string with a lone surrogate", binaryPlist({{0x61, 0xD8, 0x00}})},
        {"a non-ASCII byte in an ASCII string", binaryPlist({{0x53, 0xE9, 'n', 't'}})},
        {"a reference past the objects", binaryPlist({{0xA1, 7}})},
        {"an offset into the trailer",
         [] {
             // The single object, true, lies at byte 8, so the offset table starts at byte 9.
             // Changing its top byte turns the offset 8 into 0xFF000008, far beyond the file's 45
             // bytes.
             sys::Data bytes = binaryPlist({{0x09}});
             bytes[9] = 0xFF;  // the one offset, big-endian in four bytes
             return bytes;
         }()},
        {"a length past the end",
         binaryPlist({{0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}})},
        {"a null object", binaryPlist({{0x00}})},
        {"a date past the format's range", binaryPlist({{0x33, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}})},
        {"an XML key holding &#0;",
         bytesOf("<plist><dict><key>a&#0;</key><string>x</string></dict></plist>")},
        {"XML text that is not UTF-8", bytesOf("<plist><string>\xE9nt</string></plist>")},
        {"an unterminated XML comment", bytesOf("<plist><!-- <array></plist>")},
        {"an XML key without a value", bytesOf("<plist><dict><key>k</key></dict></plist>")},
        {"mismatched XML tags", bytesOf("<plist><array></dict></plist>")},
        {"an unknown XML entity", bytesOf("<plist><string>&bogus;</string></plist>")},
    };
    // A refusal has to come with a message too; the case's name tells which input failed.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Plist::decode(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// The reader accepts exactly the nesting the writer produces, in both formats.
TEST_F(PlistTest, NestingStopsAtTheSameDepthForReadingAndWriting) {
    const std::size_t deepest = Plist::kMaxDepth;
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto bytes = Plist::encode(nestedArrays(deepest), format);
        ASSERT_TRUE(bytes);
        // The innermost array is at depth 512, exactly the limit; one more level must already fail
        // on encoding.
        EXPECT_EQ(Plist::decode(*bytes), nestedArrays(deepest));
        EXPECT_FALSE(Plist::encode(nestedArrays(deepest + 1), format));
    }
    // Hand-built input tests the reader's own limit, as the writer refuses to produce anything
    // deeper.
    EXPECT_TRUE(Plist::decode(nestedBinaryArrays(deepest)));
    EXPECT_FALSE(Plist::decode(nestedBinaryArrays(deepest + 1)));
    EXPECT_TRUE(Plist::decode(bytesOf(nestedXmlArrays(deepest + 1))));  // the outermost is depth 0
    EXPECT_FALSE(Plist::decode(bytesOf(nestedXmlArrays(deepest + 2))));
}

// What other writers put in files: every integer width, single-precision reals, long and
// UTF-16 texts with surrogate pairs, shared keys, sets; XML comments, entities and CDATA.
TEST_F(PlistTest, ReadsWhatOtherWritersProduce) {
    // Twenty bytes do not fit the four-bit length, whose value 15 is the escape, so the length
    // follows as a one-byte integer.
    sys::Data longData{0x4F, 0x10, 20};
    longData.insert(longData.end(), 20, 7);
    // The dictionary lists its seven key references first, then its seven value references: key 1
    // pairs with object 8, key 7 with object 14. The set at 14 refers to objects 1 and 2, so the
    // strings "a" and "b" serve as keys and as elements.
    const sys::Data binary = binaryPlist({
        {0xD7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},  // 7 pairs
        {0x51, 'a'},
        {0x51, 'b'},
        {0x51, 'c'},
        {0x51, 'd'},
        {0x51, 'e'},
        {0x51, 'f'},
        {0x51, 'g'},
        {0x10, 0xFF},                                            // 255
        {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},  // -2
        {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x22, 0x3F, 0xC0, 0, 0},                    // 1.5f
        {0x63, 0xD8, 0x3D, 0xDE, 0x00, 0x59, 0x73},  // U+1F600 "女"
        longData,
        {0xC2, 1, 2},  // a set
    });
    const auto value = Plist::decode(binary);
    ASSERT_TRUE(value) << "binary";
    // The one-byte 0xFF reads as unsigned, 255, while eight bytes read as signed, -2. Of the
    // sixteen-byte integer the low 64 bits count, all ones, hence -1. The set comes back as an
    // array in reference order.
    EXPECT_EQ(*value, Value::dictionary({{"a", 255},
                                         {"b", -2},
                                         {"c", -1},
                                         {"d", 1.5},
                                         {"e", "\xF0\x9F\x98\x80\xE5\xA5\xB3"},
                                         {"f", sys::Data(20, 7)},
                                         {"g", Value::array({"a", "b"})}}))
        << value->description();

    // Starts with a UTF-8 byte order mark. The first text value mixes named, hexadecimal and
    // decimal entities, CDATA and a comment; it must parse, though the later duplicate key
    // replaces it.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
        "1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<!-- written by hand -->"
        "<plist version='1.0'><dict>"
        "<key>text</key><string>&lt;a&gt; &amp; &#x5973;&#31070; <![CDATA[<raw>]]><!-- x "
        "--></string>"
        "<key>hex</key><integer> 0x1F "
        "</integer><key>big</key><integer>18446744073709551615</integer>"
        "<key>real</key><real>+infinity</real><key>yes</key><true/><key>no</key><false></false>"
        "<key>when</key><date>2001-01-01T00:00:01.5Z</date><key>bytes</key><data>AAH/\n</data>"
        "<key>empty</key><string/><key>list</key><array><integer>-3</integer></array>"
        "<key>text</key><string>second wins</string>"
        "</dict></plist>\n";
    const auto fromXml = Plist::decode(bytesOf(xml));
    ASSERT_TRUE(fromXml) << "xml";
    // 18446744073709551615 is 2^64 - 1, which as a signed 64-bit integer is -1. The base64 text
    // AAH/ gives the bytes 0, 1 and 255, its line break ignored.
    EXPECT_EQ(*fromXml, Value::dictionary({{"text", "second wins"},
                                           {"hex", 31},
                                           {"big", -1},
                                           {"real", std::numeric_limits<double>::infinity()},
                                           {"yes", true},
                                           {"no", false},
                                           {"when", sys::Date{Plist::kSecondsFrom1970To2001 + 1.5}},
                                           {"bytes", sys::Data{0, 1, 255}},
                                           {"empty", ""},
                                           {"list", Value::array({-3})}}))
        << fromXml->description();
}

TEST_F(PlistTest, TextThatIsNotUtf8IsRefusedOnWriting) {
    // 0xE9 opens a three-byte sequence, but 'n' cannot continue it. The last text ends one byte
    // before its character is complete. A value, a key and an array element are each covered.
    const Value cases[] = {
        Value("\xE9nt"),
        Value::dictionary({{"\xE9nt", 1}}),
        Value::array({"ok", "cut \xE5\xA5"}),
    };
    for (const auto& value : cases) {
        for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
            std::string error;
            EXPECT_FALSE(Plist::encode(value, format, &error)) << value.description();
            // The message has to name the encoding, so a refusal for some other reason does not
            // pass.
            EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
        }
    }
}

TEST_F(PlistTest, SpecialRealsAndTextsRoundTrip) {
    // Chosen for what XML tends to lose: control characters it cannot hold as they are, a carriage
    // return that parsers turn into a newline, outer blanks, the sequence ]]> and the smallest
    // positive double.
    const Value value = Value::dictionary({
        {"inf", std::numeric_limits<double>::infinity()},
        {"-inf", -std::numeric_limits<double>::infinity()},
        {"tiny", 5e-324},
        {"control", std::string("a\x01\x1f\r\n\tb")},
        {" blanks ", "  kept  "},
        {"markup", "<&]]>\xF0\x9F\x98\x80"},
        {"", ""},
    });
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto bytes = Plist::encode(value, format);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Plist::decode(*bytes), value);
        // NaN is unequal even to itself, so it is kept out of the dictionary compared above and
        // tested with isnan.
        const auto nan = Plist::decode(*Plist::encode(Value(std::nan("")), format));
        ASSERT_TRUE(nan);
        EXPECT_TRUE(std::isnan(nan->asDouble()));
    }
}

}  // namespace
