#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

// One file part of a multipart/form-data body.
struct HttpFilePart {
    std::string name;
    std::string fileName;
    std::string mimeType;
    Data bytes;
};

// The builder a multipart request hands to its body-construction callback; the parts follow
// the request's parameter parts in the order they were appended.
class MultipartFormData {
public:
    void appendPart(std::string name, std::string fileName, std::string mimeType, Data bytes) {
        parts_.push_back(
            {std::move(name), std::move(fileName), std::move(mimeType), std::move(bytes)});
    }
    const std::vector<HttpFilePart>& fileParts() const { return parts_; }

private:
    std::vector<HttpFilePart> parts_;
};

}  // namespace sys
