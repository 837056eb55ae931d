#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kits/im/IMTransport.h"

namespace sys {

// The IM service inside this process: the IM clients of one process log in to it and exchange
// messages through it. It keeps the messages of an account that is offline until that account
// logs in, keeps uploaded attachments, and lets a test inject faults. An account is created by
// its first login, with the password given then; later logins must give the same password.
// Every answer and delivery arrives on the main run loop.
class IMHub {
public:
    // A logged-in connection as the hub sees it (implemented by IMHubTransport).
    class Connection {
    public:
        virtual ~Connection() = default;
        virtual void hubDeliver(std::vector<IMPacket> packets, bool offline) = 0;
        virtual void hubDisconnect(const Error& error) = 0;
    };

    struct LoginRequest {
        std::string username;
        std::string password;
        friend bool operator==(const LoginRequest&, const LoginRequest&) = default;
    };

    static IMHub& shared();

    IMHub() = default;
    IMHub(const IMHub&) = delete;
    IMHub& operator=(const IMHub&) = delete;

    // ---- Faults.
    // Every login is refused while set.
    void setRefusesLogins(bool refuse);
    // Every answer and delivery waits this long on the run loop's clock (0: the next turn).
    void setDelay(double seconds);
    // The next `count` packets sent are lost: they reach nobody and their senders get an error.
    void dropNextMessages(int count);
    // The account's connection breaks; its transport reconnects by itself.
    void dropConnection(const std::string& account);

    // ---- What happened.
    std::vector<LoginRequest> loginRequests() const;
    bool isOnline(const std::string& account) const;
    // Packets kept for the account while it is offline.
    std::size_t offlineCount(const std::string& account) const;

    // No accounts, no packets, no faults.
    void resetForTesting();

    // ---- The transports' side.
    void login(std::weak_ptr<Connection> connection, std::string account, std::string password,
               IMTransport::Completion done);
    void logout(const Connection* connection);
    void send(const Connection* connection, IMPacket packet, IMTransport::SendCompletion done);
    void upload(Data bytes, IMTransport::UploadCompletion done);
    void download(const std::string& remotePath, IMTransport::DownloadCompletion done);

private:
    struct Account {
        std::string password;
        std::weak_ptr<Connection> online;
        std::deque<std::string> offline;  // encoded packets, oldest first
    };

    // Runs `task` on the main run loop after the delay.
    void answer(std::function<void()> task) const;
    // Hands an encoded packet to the account's connection, or keeps it while it is offline.
    void deliverLocked(const std::string& account, std::string packet);
    // Delivers what was kept for the account to its connection, if that is still online.
    void flushOffline(const std::string& account);
    bool isOnlineLocked(const Account& account, const Connection* connection) const;

    mutable std::mutex mutex_;
    std::map<std::string, Account> accounts_;
    std::map<const Connection*, std::string> sessions_;
    std::map<std::string, Data> files_;
    std::uint64_t nextFile_ = 1;
    std::vector<LoginRequest> loginRequests_;
    bool refusesLogins_ = false;
    double delay_ = 0;
    int dropCount_ = 0;
};

}  // namespace sys
