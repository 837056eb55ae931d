#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kits/im/XmppTransport.h"
#include "tools/demoservice/IMAccounts.h"

namespace demoservice {

// The service's own account ("666") sends every seeded person its notices once per IM server
// data folder: a welcome and the spring promotion with its picture, page and share data, as
// the "system" payload the app's notice cards read. The IM server keeps them for people who
// are offline. Works on the main run loop, which must be running.
class DemoNotices {
public:
    struct Settings {
        sys::XmppTransport::Settings im;
        std::string serviceUrl;
        // Written once every notice went out; while it exists nothing is sent again.
        std::filesystem::path sentMarker;
    };

    // The "system" payloads of the notices, newest last.
    static std::vector<std::string> payloads(const std::string& serviceUrl);

    DemoNotices(Settings settings, const std::vector<IMAccount>& people, const IMAccount& system);
    ~DemoNotices();
    DemoNotices(const DemoNotices&) = delete;
    DemoNotices& operator=(const DemoNotices&) = delete;

    // False when the notices had gone out already at creation.
    bool isSending() const { return sender_ != nullptr; }

private:
    class Sender;
    std::unique_ptr<Sender> sender_;
};

}  // namespace demoservice
