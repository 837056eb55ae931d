#include <string>

#include "tools/demoservice/PictureCache.h"
#include "tools/demoservice/PictureRenderer.h"
#include "tools/demoservice/PictureSizeSuffix.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// A picture takes tens of milliseconds to draw and tens of kilobytes to keep: the pictures the
// seed names fit many times over.
constexpr std::size_t kPictureCacheBytes = 32 * 1024 * 1024;

}  // namespace

void addPictureEndpoints(ServiceDefinition& service) {
    auto cache = std::make_shared<PictureCache>(kPictureCacheBytes, PictureRenderer::png);
    service.routes().raw("/pic/", [cache](std::string_view path, Store&) {
        // Shared by every reply that sends it, however slowly its client reads.
        if (auto png = cache->get(withoutSizeSuffix(path)))
            return RawReply{200, "image/png", {}, sharedBytes(std::move(*png))};
        return RawReply{404, "text/plain; charset=utf-8", "no such picture\n"};
    });
}

}  // namespace demoservice
