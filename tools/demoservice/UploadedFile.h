#pragma once

#include <string>

namespace demoservice {

// One file part of a multipart upload.
struct UploadedFile {
    std::string name;      // the form field ("voice", "photo", "avatar")
    std::string fileName;  // as the client named it
    std::string contentType;
    std::string bytes;
};

}  // namespace demoservice
