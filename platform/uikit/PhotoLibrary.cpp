#include "platform/uikit/PhotoLibrary.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"

namespace sys {

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library;
    static const bool registered = (TestReset::add([] { library.resetForTesting(); }), true);
    (void)registered;
    return library;
}

void PhotoLibrary::saveImage(ImagePtr image, std::function<void(std::optional<Error>)> completion) {
    std::optional<Error> error;
    if (status_ == PhotoAuthorizationStatus::Denied ||
        status_ == PhotoAuthorizationStatus::Restricted) {
        error = Error{"User denied access", kErrorAccessDenied};
    } else {
        status_ = PhotoAuthorizationStatus::Authorized;
        saved_.push_back(std::move(image));
    }
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), error] { completion(error); });
}

void PhotoLibrary::resetForTesting() {
    status_ = PhotoAuthorizationStatus::NotDetermined;
    saved_.clear();
}

}  // namespace sys
