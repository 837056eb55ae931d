#include "platform/foundation/Digest.h"

#include <glib.h>

#include <memory>

namespace sys {
namespace {

// GLib's digests: GLib is in every process of the program already (pango's), where OpenSSL's
// would be a library of its own to load and a provider set to start before the first frame.
Data digest(GChecksumType type, const void* bytes, std::size_t size) {
    const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(type),
                                                                          &g_checksum_free);
    g_checksum_update(checksum.get(), static_cast<const guchar*>(bytes), static_cast<gssize>(size));
    Data out(static_cast<std::size_t>(g_checksum_type_get_length(type)));
    gsize length = out.size();
    g_checksum_get_digest(checksum.get(), out.data(), &length);
    out.resize(length);
    return out;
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
    return hex(digest(G_CHECKSUM_MD5, bytes.data(), bytes.size()), upperCase);
}

std::string Digest::sha1Hex(std::string_view bytes) {
    return hex(sha1(bytes), false);
}

Data Digest::md5(std::string_view bytes) {
    return digest(G_CHECKSUM_MD5, bytes.data(), bytes.size());
}

Data Digest::sha1(std::string_view bytes) {
    return digest(G_CHECKSUM_SHA1, bytes.data(), bytes.size());
}

Data Digest::hmacSha1(std::string_view key, std::string_view message) {
    const std::unique_ptr<GHmac, decltype(&g_hmac_unref)> hmac(
        g_hmac_new(G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(key.data()), key.size()),
        &g_hmac_unref);
    g_hmac_update(hmac.get(), reinterpret_cast<const guchar*>(message.data()),
                  static_cast<gssize>(message.size()));
    Data out(static_cast<std::size_t>(g_checksum_type_get_length(G_CHECKSUM_SHA1)));
    gsize length = out.size();
    g_hmac_get_digest(hmac.get(), out.data(), &length);
    out.resize(length);
    return out;
}

std::string Digest::base64Encode(const Data& bytes) {
    return base64Encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Digest::base64Encode(std::string_view bytes) {
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return encoded.get();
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
