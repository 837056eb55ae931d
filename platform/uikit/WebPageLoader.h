#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace sys {

// Where a web view gets its pages and pictures from. The toolkit only defines it; the network
// library provides the HTTP one (sys::HttpPageLoader), tests may provide their own.
class WebPageLoader {
public:
    struct Response {
        int statusCode = 0;
        std::string contentType;  // lower case, without parameters
        Data body;
        // Set when the answer is a redirect: the absolute URL it points to. A loader never
        // follows redirects itself, so that the web view can ask its delegate about each one.
        std::string redirectURL;
    };
    // Exactly one of response and error. A `BoundStep`, like every answer that comes later:
    // the app's web views load through a loader that binds it to the session the load began
    // under (account/SessionSteps.h, inSessionPageLoader), so a page or picture that comes
    // after that session reaches no web view.
    using Completion =
        BoundStep<void(const std::optional<Response>& response, const std::optional<Error>& error)>;

    virtual ~WebPageLoader() = default;

    // Fetches the URL (http or https); the completion runs later on the main run loop. Answers
    // a function that cancels the fetch; a cancelled fetch calls nothing.
    virtual std::function<void()> load(const std::string& url, Completion completion) = 0;
};

}  // namespace sys
