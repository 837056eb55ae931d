#pragma once

#include <memory>

#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMTransport.h"

namespace sys {

// The road to the in-process hub. A lost connection is tried again after kReconnectDelay
// seconds on the run loop's clock, once; the listener hears the outcome either way.
class IMHubTransport final : public IMTransport {
public:
    static constexpr double kReconnectDelay = 2.0;

    explicit IMHubTransport(IMHub& hub = IMHub::shared());
    ~IMHubTransport() override;
    IMHubTransport(const IMHubTransport&) = delete;
    IMHubTransport& operator=(const IMHubTransport&) = delete;

    void setListener(Listener* listener) override;
    void login(std::string account, std::string password, Completion done) override;
    void logout() override;
    bool isConnected() const override;
    void send(IMPacket packet, SendCompletion done) override;
    void upload(Data bytes, UploadCompletion done) override;
    void download(std::string remotePath, DownloadCompletion done) override;

private:
    class Link;

    IMHub& hub_;
    std::shared_ptr<Link> link_;
};

}  // namespace sys
