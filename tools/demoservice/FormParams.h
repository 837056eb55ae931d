#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demoservice {

// Request parameters as the client's form encoder flattens them: plain "key=value" pairs,
// arrays as "key[]=item", dictionaries as "key[sub]=value". Only plain keys are signed.
class FormParams {
public:
    // Parses "a=1&b=%E4%B8%AD&c[]=x" ("+" reads as a blank; a broken escape stays as written)
    // and adds every pair. Throws ApiError when a plain key comes twice.
    void addUrlEncoded(std::string_view text);
    // Adds one decoded pair. Throws ApiError when a plain key comes twice.
    void add(std::string key, std::string value);

    const std::map<std::string, std::string>& plain() const { return plain_; }
    std::optional<std::string> find(std::string_view key) const;
    // The items sent as "key[]", in order.
    std::vector<std::string> list(std::string_view key) const;
    // The entries sent as "key[sub]", by sub-key (the last one wins).
    std::map<std::string, std::string> dictionary(std::string_view key) const;
    // Every "key[]" and "key[sub]" item as sent, in order.
    const std::vector<std::pair<std::string, std::string>>& bracketed() const { return bracketed_; }

private:
    std::map<std::string, std::string> plain_;
    std::vector<std::pair<std::string, std::string>> bracketed_;
};

}  // namespace demoservice
