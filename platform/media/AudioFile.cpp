/*
 * Converts between WAV or CAF bytes and 16-bit PCM buffers. Decoding picks a parser by the first
 * four bytes; each parser walks the chunks in order, remembers the format chunk as a Layout and,
 * at the data chunk, hands the byte range to samplesFrom(), which does the final checks and the
 * conversion. The format must therefore come before the data, and chunks of other kinds are
 * skipped. Failures come back as nullopt with a reason in the caller's optional string. Encoding
 * writes a fixed header followed by little-endian samples.
 */
#include "platform/media/AudioFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

namespace sys {
namespace {

// Reads fixed-size fields from a byte range; every read is checked against the end, and a
// failed read leaves the reader failed for good.
class ByteReader {
public:
    // Keeps a reference, so the bytes must outlive the reader. Starting at a given position lets a
    // second reader parse a chunk's fields while the first stays at the chunk's start.
    ByteReader(const Data& bytes, std::size_t position = 0) : bytes_(bytes), position_(position) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const {
        // Without the comparison, a start position past the end would make the unsigned
        // subtraction wrap to a huge count.
        return position_ <= bytes_.size() ? bytes_.size() - position_ : 0;
    }

    // The count comes from the file and may be any 64-bit value; it is compared with what remains
    // before it is narrowed and added, so the position cannot wrap.
    bool skip(std::uint64_t count) {
        if (!ok_ || count > remaining()) return fail();
        position_ += static_cast<std::size_t>(count);
        return true;
    }
    // A mismatch returns false but still moves past the tag and leaves ok() true; only too few
    // bytes fail the reader.
    bool tag(std::string_view expected) {
        if (!ok_ || remaining() < expected.size()) return fail();
        const bool same =
            std::memcmp(bytes_.data() + position_, expected.data(), expected.size()) == 0;
        position_ += expected.size();
        return same;
    }
    std::string fourCC() {
        if (!ok_ || remaining() < 4) {
            fail();
            return {};
        }
        std::string out(reinterpret_cast<const char*>(bytes_.data() + position_), 4);
        position_ += 4;
        return out;
    }
    std::uint64_t be(int size) { return read(size, true); }
    std::uint64_t le(int size) { return read(size, false); }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    // Builds the value from its most significant byte down, taking bytes from the front for
    // big-endian and from the back for little-endian. The bytes 10 27 read as little-endian give
    // 0x27, then 0x2710, which is 10000. Sizes up to 8 fit the result, and a failed read gives 0.
    std::uint64_t read(int size, bool bigEndian) {
        if (!ok_ || remaining() < static_cast<std::size_t>(size)) {
            fail();
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint64_t byte = bytes_[position_ + (bigEndian ? i : size - 1 - i)];
            value = (value << 8) | byte;
        }
        position_ += static_cast<std::size_t>(size);
        return value;
    }

    const Data& bytes_;
    std::size_t position_;
    bool ok_ = true;
};

// The zero defaults are all values that samplesFrom() refuses, so a layout that was never filled
// in cannot be decoded.
struct Layout {
    int sampleRate = 0;
    int channels = 0;
    int bits = 0;
    bool bigEndian = false;
    bool unsigned8 = false;  // WAV stores 8-bit samples offset by 128
};

// Lets a parser record its reason and return in one statement; callers that want no reason pass
// null.
std::optional<PcmBuffer> failWith(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

// Turns a range of raw samples into 16-bit ones, after checking the layout for both formats. The
// divisions below rely on those checks: one or two channels of 8 or 16 bits make a frame of 1 to 4
// bytes, never 0.
std::optional<PcmBuffer> samplesFrom(const Data& bytes, std::size_t offset, std::size_t length,
                                     const Layout& layout, std::string* error) {
    if (layout.channels < 1 || layout.channels > 2)
        return failWith(error, "unsupported channel count");
    if (layout.bits != 8 && layout.bits != 16) return failWith(error, "unsupported sample size");
    if (layout.sampleRate <= 0 || layout.sampleRate > 384000)
        return failWith(error, "bad sample rate");
    const std::size_t bytesPerSample = static_cast<std::size_t>(layout.bits / 8);
    const std::size_t frameBytes = bytesPerSample * static_cast<std::size_t>(layout.channels);
    // Cuts the length to what the file holds; the inner min keeps the subtraction from wrapping
    // when the offset is past the end.
    length = std::min(length, bytes.size() - std::min(offset, bytes.size()));
    // Dividing first drops an incomplete last frame. Ten bytes of 16-bit stereo make 10 / 4 = 2
    // frames, so 4 samples, and the last 2 bytes are ignored.
    const std::size_t count = length / frameBytes * static_cast<std::size_t>(layout.channels);

    PcmBuffer pcm;
    pcm.sampleRate = layout.sampleRate;
    pcm.channels = layout.channels;
    pcm.samples.resize(count);
    const std::uint8_t* in = bytes.data() + offset;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytesPerSample == 1) {
            const int raw = in[i];
            // Both 8-bit forms end up in -128..127, and multiplying by 256 stretches that to 16
            // bits without overflow: an unsigned 128 becomes 0, 255 becomes 32512 and 0 becomes
            // -32768.
            const int value = layout.unsigned8 ? raw - 128 : static_cast<std::int8_t>(raw);
            pcm.samples[i] = static_cast<std::int16_t>(value * 256);
        } else {
            const std::uint8_t a = in[2 * i];
            const std::uint8_t b = in[2 * i + 1];
            const auto word =
                static_cast<std::uint16_t>(layout.bigEndian ? (a << 8) | b : (b << 8) | a);
            // Reinterprets the 16 bits as signed, so 0xFFFF becomes -1.
            pcm.samples[i] = static_cast<std::int16_t>(word);
        }
    }
    return pcm;
}

std::optional<PcmBuffer> decodeWav(const Data& bytes, std::string* error) {
    ByteReader in(bytes);
    if (!in.tag("RIFF")) return failWith(error, "not a RIFF file");
    // The overall size is read only to step over it; the walk is bounded by the bytes actually
    // present.
    in.le(4);
    if (!in.tag("WAVE")) return failWith(error, "not a WAVE file");
    std::optional<Layout> layout;
    // Eight bytes are one chunk header: a four-character id and a 4-byte size.
    while (in.ok() && in.remaining() >= 8) {
        const std::string id = in.fourCC();
        const std::uint64_t size = in.le(4);
        if (id == "fmt ") {
            if (size < 16 || size > in.remaining()) return failWith(error, "bad format chunk");
            // A separate reader leaves `in` at the start of the chunk's body, so the skip at the
            // end of the loop still counts the whole chunk, including extra fields after the first
            // 16 bytes.
            ByteReader fmt(bytes, in.position());
            const std::uint64_t tag = fmt.le(2);
            if (tag != 1 && tag != 0xFFFE) return failWith(error, "not integer PCM");
            Layout l;
            l.channels = static_cast<int>(fmt.le(2));
            // Clamped before narrowing, because a 4-byte rate may not fit an int. The clamped
            // value is still far above the limit in samplesFrom() and is refused there.
            l.sampleRate = static_cast<int>(
                std::min<std::uint64_t>(fmt.le(4), std::numeric_limits<int>::max()));
            // Steps over the byte rate and the block alignment to reach the sample size; frame
            // sizes are worked out from channels and bits instead.
            fmt.le(4);
            fmt.le(2);
            l.bits = static_cast<int>(fmt.le(2));
            l.unsigned8 = true;
            layout = l;
        } else if (id == "data") {
            if (!layout) return failWith(error, "data before format");
            // A file cut short plays what is there.
            return samplesFrom(
                bytes, in.position(),
                static_cast<std::size_t>(std::min<std::uint64_t>(size, in.remaining())), *layout,
                error);
        }
        // Chunks are padded to an even length that their size does not count: a size of 5 skips 6
        // bytes. A chunk that runs past the end stops the walk.
        if (!in.skip(size + (size & 1))) break;
    }
    return failWith(error, "no data chunk");
}

// The bits were already put in order by be(8), so they need only be reinterpreted, not swapped.
double beDouble(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

std::optional<PcmBuffer> decodeCaf(const Data& bytes, std::string* error) {
    ByteReader in(bytes);
    if (!in.tag("caff")) return failWith(error, "not a CAF file");
    if (in.be(2) != 1) return failWith(error, "unknown CAF version");
    in.be(2);
    std::optional<Layout> layout;
    // A chunk header here is 12 bytes: a 4-byte type and an 8-byte size.
    while (in.ok() && in.remaining() >= 12) {
        const std::string type = in.fourCC();
        // Signed, because a data chunk may give -1 as its size.
        const auto size = static_cast<std::int64_t>(in.be(8));
        if (type == "desc") {
            // The test against 32 comes first and also catches negative sizes, which the cast
            // would turn into huge ones.
            if (size < 32 || static_cast<std::uint64_t>(size) > in.remaining()) {
                return failWith(error, "bad description chunk");
            }
            ByteReader desc(bytes, in.position());
            const double rate = beDouble(desc.be(8));
            const std::string format = desc.fourCC();
            const std::uint64_t flags = desc.be(4);
            desc.be(4);
            desc.be(4);
            const std::uint64_t channels = desc.be(4);
            const std::uint64_t bits = desc.be(4);
            if (format != "lpcm" || (flags & 1) != 0) return failWith(error, "not integer PCM");
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too. It must precede the cast to int, which is undefined for values out of
            // range.
            if (!(rate >= 1 && rate <= 384000)) return failWith(error, "bad sample rate");
            Layout l;
            l.sampleRate = static_cast<int>(rate);
            // The caps only keep the casts in range. A file with 40 channels becomes 16, which
            // samplesFrom() still refuses, and an oversized bit count becomes 64 with the same
            // result.
            l.channels = static_cast<int>(std::min<std::uint64_t>(channels, 16));
            l.bits = static_cast<int>(std::min<std::uint64_t>(bits, 64));
            // The flag marks little-endian samples, so its absence means big-endian. The header
            // fields themselves are big-endian either way.
            l.bigEndian = (flags & 2) == 0;
            layout = l;
        } else if (type == "data") {
            if (!layout) return failWith(error, "data before description");
            // -1: the chunk runs to the end of the file (a recording that was never closed).
            if (size != -1 && size < 4) return failWith(error, "bad data chunk");
            // The samples follow a 4-byte edit count that the chunk's size includes, hence the 4
            // taken off below. A size of exactly 4 gives an empty buffer.
            if (!in.skip(4)) return failWith(error, "bad data chunk");
            const std::uint64_t audio =
                size == -1 ? in.remaining() : static_cast<std::uint64_t>(size) - 4;
            return samplesFrom(
                bytes, in.position(),
                static_cast<std::size_t>(std::min<std::uint64_t>(audio, in.remaining())), *layout,
                error);
        }
        // Only a data chunk may have an open-ended size; with any other negative size the next
        // chunk cannot be found, so the walk ends.
        if (size < 0 || !in.skip(static_cast<std::uint64_t>(size))) break;
    }
    return failWith(error, "no data chunk");
}

void putTag(Data& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

// Writes the low `size` bytes, least significant first: 44100 (0xAC44) in 2 bytes becomes 44 AC.
void putLe(Data& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The same bytes in the opposite order: 1 in 2 bytes becomes 00 01.
void putBe(Data& out, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Grows the output once and then fills it by index. Going through an unsigned word keeps the bit
// pattern of negative samples: -2 is 0xFFFE and is written as FE FF.
void putSamplesLe(Data& out, const std::vector<std::int16_t>& samples) {
    const std::size_t start = out.size();
    out.resize(start + samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto word = static_cast<std::uint16_t>(samples[i]);
        out[start + 2 * i] = static_cast<std::uint8_t>(word & 0xFF);
        out[start + 2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

}  // namespace

// Chooses by content, not by file name. The size is tested first so that memcmp never reads past a
// shorter input.
std::optional<PcmBuffer> AudioFile::decode(const Data& bytes, std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return decodeWav(bytes, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "caff", 4) == 0)
        return decodeCaf(bytes, error);
    return failWith(error, "neither WAV nor CAF");
}

// Writes a 44-byte header and then the samples. One second of 8000 Hz mono has 16000 data bytes, a
// block alignment of 2 and a byte rate of 16000.
Data AudioFile::encodeWav(const PcmBuffer& pcm) {
    const std::uint64_t dataBytes = pcm.samples.size() * 2;
    const auto blockAlign = static_cast<std::uint64_t>(pcm.channels * 2);
    Data out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // This size counts what follows the field itself: the 44 header bytes less the first 8, plus
    // the samples, so 16036 for 16000 data bytes.
    putLe(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, static_cast<std::uint64_t>(pcm.channels), 2);
    putLe(out, static_cast<std::uint64_t>(pcm.sampleRate), 4);
    putLe(out, static_cast<std::uint64_t>(pcm.sampleRate) * blockAlign, 4);
    putLe(out, blockAlign, 2);
    putLe(out, 16, 2);
    putTag(out, "data");
    putLe(out, dataBytes, 4);
    putSamplesLe(out, pcm.samples);
    return out;
}

// The header adds up as 8 bytes for the file, 12 + 32 for the description, 12 + 48 for the free
// chunk and 12 + 4 before the samples, 128 in all. Changing any part means changing kFreeBytes to
// keep that start.
Data AudioFile::encodeCaf(const PcmBuffer& pcm) {
    // The free chunk pads the header so that the samples start at byte 128.
    constexpr std::uint64_t kFreeBytes = 48;
    constexpr std::uint64_t kLittleEndianFlag = 2;
    const std::uint64_t dataBytes = pcm.samples.size() * 2;
    const auto channels = static_cast<std::uint64_t>(pcm.channels);
    Data out;
    out.reserve(128 + dataBytes);
    putTag(out, "caff");
    putBe(out, 1, 2);
    putBe(out, 0, 2);

    putTag(out, "desc");
    putBe(out, 32, 8);
    // The rate is stored as the bits of a 64-bit floating-point number, which decodeCaf() turns
    // back with beDouble().
    putBe(out, std::bit_cast<std::uint64_t>(static_cast<double>(pcm.sampleRate)), 8);
    putTag(out, "lpcm");
    putBe(out, kLittleEndianFlag, 4);
    putBe(out, 2 * channels, 4);  // bytes per packet
    putBe(out, 1, 4);             // frames per packet
    putBe(out, channels, 4);
    putBe(out, 16, 4);

    putTag(out, "free");
    putBe(out, kFreeBytes, 8);
    out.insert(out.end(), kFreeBytes, 0);

    putTag(out, "data");
    // The chunk's size includes the 4-byte edit count written next, so an empty buffer gives 4,
    // the smallest size decodeCaf() accepts.
    putBe(out, 4 + dataBytes, 8);
    putBe(out, 0, 4);  // edit count
    putSamplesLe(out, pcm.samples);
    return out;
}

}  // namespace sys
