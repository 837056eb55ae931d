#include "platform/foundation/Digest.h"

#include <glib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "platform/foundation/SharedLibrary.h"

namespace sys {
namespace {

// OpenSSL's libcrypto is opened when something first needs it: the launch does not, and mapping
// the library and starting its providers would otherwise come before the first frame. MD5 (the
// requests' signatures, made as soon as a screen asks for its data, before the first frame) is
// GLib's: the text layout has mapped GLib already.
#define SYS_CRYPTO_FUNCTIONS(X) \
    X(EVP_, Digest)             \
    X(EVP_, EncodeBlock)        \
    X(EVP_, MD_fetch)           \
    X(, HMAC)

struct Crypto {
    SYS_CRYPTO_FUNCTIONS(SYS_LIBRARY_MEMBER)
    // Fetched once and never freed (work still running at exit may hash): handed the built-in
    // EVP_sha1(), OpenSSL 3 looks the algorithm up again on every call, which costs about as
    // much as hashing a short text.
    const EVP_MD* sha1 = nullptr;
};

const Crypto& crypto() {
    return requiredLibrary<Crypto>(
        SYS_CRYPTO_LIBRARY,
        [](SharedLibrary& library, Crypto& table) { SYS_CRYPTO_FUNCTIONS(SYS_LIBRARY_BIND) },
        [](Crypto& table) { table.sha1 = table.MD_fetch(nullptr, "SHA1", nullptr); });
}

Data digest(const EVP_MD* type, const void* bytes, std::size_t size) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (!type || crypto().Digest(bytes, size, out.data(), &length, type, nullptr) != 1) {
        throw std::runtime_error("digest failed");  // only when OpenSSL itself is broken
    }
    return Data(out.begin(), out.begin() + length);
}

Data md5Of(const void* bytes, std::size_t size) {
    const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(
        g_checksum_new(G_CHECKSUM_MD5), &g_checksum_free);
    g_checksum_update(checksum.get(), static_cast<const guchar*>(bytes), static_cast<gssize>(size));
    std::array<guint8, 16> out{};
    gsize length = out.size();
    g_checksum_get_digest(checksum.get(), out.data(), &length);
    return Data(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

std::string hex(const Data& bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// The 6-bit value of a Base64 letter, or -1.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Digest::md5Hex(std::string_view bytes, bool upperCase) {
    return hex(md5(bytes), upperCase);
}

std::string Digest::md5Hex(const Data& bytes, bool upperCase) {
    return hex(md5Of(bytes.data(), bytes.size()), upperCase);
}

std::string Digest::sha1Hex(std::string_view bytes) {
    return hex(sha1(bytes), false);
}

Data Digest::md5(std::string_view bytes) {
    return md5Of(bytes.data(), bytes.size());
}

Data Digest::sha1(std::string_view bytes) {
    return digest(crypto().sha1, bytes.data(), bytes.size());
}

Data Digest::hmacSha1(std::string_view key, std::string_view message) {
    const Crypto& library = crypto();
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (!library.sha1 || !library.HMAC(library.sha1, key.data(), static_cast<int>(key.size()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), out.data(), &length)) {
        throw std::runtime_error("HMAC failed");  // only when OpenSSL itself is broken
    }
    return Data(out.begin(), out.begin() + length);
}

std::string Digest::base64Encode(const Data& bytes) {
    return base64Encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Digest::base64Encode(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = crypto().EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<Data> Digest::base64Decode(std::string_view text) {
    // Padding is optional, but when present it must complete the last group.
    std::size_t padding = 0;
    while (!text.empty() && text.back() == '=' && padding < 2) {
        text.remove_suffix(1);
        ++padding;
    }
    if (padding > 0 && (text.size() + padding) % 4 != 0) return std::nullopt;
    if (text.size() % 4 == 1) return std::nullopt;

    Data out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0) return std::nullopt;
        group = ((group << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((group >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace sys
