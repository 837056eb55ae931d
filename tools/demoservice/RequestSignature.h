#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace demoservice {

// The request signature "s" as the client computes it: the values of the plain parameters in
// ascending order of their keys (byte order), each non-empty value percent-escaped with the
// whole-URL rule, joined without separator, then the shared salt; the upper-case hex MD5 of
// that text. Parameters that went out as "key[]" or "key[sub]" never take part.
class RequestSignature {
public:
    using Plain = std::map<std::string, std::string>;

    explicit RequestSignature(std::string salt) : salt_(std::move(salt)) {}

    // None when no value contributes (the client then sends no "s").
    std::optional<std::string> sign(const Plain& plain) const;

    // The "s" of a request whose caller signed `firstKeys` itself before the request engine
    // signed the whole again: the first "s" is computed here and takes its place among the
    // values, exactly as it did on the client.
    std::optional<std::string> signTwice(const Plain& plain,
                                         const std::vector<std::string>& firstKeys) const;

private:
    // The digest over every non-empty value of `values`, "s" included.
    std::optional<std::string> digestOf(const Plain& values) const;

    std::string salt_;
};

}  // namespace demoservice
