#include <regex>
#include <string>

#include "tools/demoservice/PictureRenderer.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// The client asks the image server for a size by appending a suffix to a picture's URL
// ("x.png-w150", "x.png-w320h480"); the service draws the same picture for every size.
std::string withoutSizeSuffix(std::string_view path) {
    static const std::regex kSizeSuffix(R"(\.png-(w[0-9]+)?(h[0-9]+)?$)");
    std::string text(path);
    std::smatch match;
    if (std::regex_search(text, match, kSizeSuffix) && match.length(0) > 5) {
        text.erase(static_cast<std::size_t>(match.position(0)) + 4);
    }
    return text;
}

}  // namespace

void addPictureEndpoints(ServiceDefinition& service) {
    service.routes().raw("/pic/", [](std::string_view path, Store&) {
        if (auto png = PictureRenderer::png(withoutSizeSuffix(path)))
            return RawReply{200, "image/png", std::move(*png)};
        return RawReply{404, "text/plain; charset=utf-8", "no such picture\n"};
    });
}

}  // namespace demoservice
