#include "tools/demoservice/PictureRenderer.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

void addPictureEndpoints(ServiceDefinition& service) {
    service.routes().raw("/pic/", [](std::string_view path, Store&) {
        if (auto png = PictureRenderer::png(path))
            return RawReply{200, "image/png", std::move(*png)};
        return RawReply{404, "text/plain; charset=utf-8", "no such picture\n"};
    });
}

}  // namespace demoservice
