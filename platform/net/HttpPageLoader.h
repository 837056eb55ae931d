#pragma once

#include <memory>

#include "platform/uikit/WebPageLoader.h"

namespace sys {

class HttpClient;

// Web pages and their pictures over HTTP(S) for web views, on a client of its own: any status
// and content type is handed over, and redirects are reported, not followed. Its completion is
// a bound step: the app's web views load through account/SessionSteps.h's inSessionPageLoader,
// never through this loader itself (the suite's SessionRuleCheck refuses its name there).
class HttpPageLoader : public WebPageLoader {
public:
    HttpPageLoader();
    ~HttpPageLoader() override;

    // One loader for the whole app.
    static std::shared_ptr<HttpPageLoader> shared();

    std::function<void()> load(const std::string& url, Completion completion) override;
    // Whether a load is on its way: from its request until its completion has been handed the
    // answer (or the fetch was cancelled).
    bool isLoading() const;

private:
    std::unique_ptr<HttpClient> client_;
};

}  // namespace sys
