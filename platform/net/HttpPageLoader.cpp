/*
 * Fetches pages through an HttpClient of its own and turns the end of each operation into one
 * completion call, with either a response or an error. The function that load returns cancels the
 * fetch, which then ends without a call.
 */
#include "platform/net/HttpPageLoader.h"

#include "platform/foundation/ResettableInstance.h"
#include "platform/net/HttpClient.h"

namespace sys {

HttpPageLoader::HttpPageLoader() : client_(std::make_unique<HttpClient>()) {
    client_->setAcceptableContentTypes({});
}

// Defined here because the header only declares HttpClient, and unique_ptr needs the whole type to
// delete it.
HttpPageLoader::~HttpPageLoader() = default;

std::shared_ptr<HttpPageLoader> HttpPageLoader::shared() {
    static ResettableInstance<HttpPageLoader> instance;
    return instance.get([] { return std::make_shared<HttpPageLoader>(); });
}

std::function<void()> HttpPageLoader::load(const std::string& url, Completion completion) {
    // The completion is shared between the two callbacks; only one of them runs.
    auto done = std::make_shared<Completion>(std::move(completion));
    const auto operation = client_->getPage(
        url,
        [done](const std::shared_ptr<HttpOperation>& operation, const Value&) {
            Response response;
            response.statusCode = operation->statusCode();
            response.contentType = operation->contentType();
            // Moves the body out instead of copying it, so the operation's own responseData() is
            // empty from here on.
            response.body = operation->takeResponseData();
            response.redirectURL = operation->redirectURL();
            if (*done) (*done)(response, std::nullopt);
        },
        [done](const std::shared_ptr<HttpOperation>& operation, const Error& error) {
            // A cancelled fetch calls nothing.
            if (operation->isCancelled()) return;
            if (*done) (*done)(std::nullopt, error);
        });
    // Held weakly, so a caller who keeps the cancel function doesn't keep the operation and its
    // reply alive; once the operation is gone, calling it does nothing.
    std::weak_ptr<HttpOperation> weak = operation;
    return [weak] {
        if (const auto operation = weak.lock()) operation->cancel();
    };
}

bool HttpPageLoader::isLoading() const {
    return client_->isNetworkActive();
}

}  // namespace sys
