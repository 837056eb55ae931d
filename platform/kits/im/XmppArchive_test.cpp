#include "platform/kits/im/XmppArchive.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppTransport.h"
#include "testing/ChildProcess.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWait = 60;  // seconds of real time for the server and the other processes

std::string secretOf(const std::string& account) {
    return "pw-" + account + "-4Kd";
}

// The texts of a conversation as a store keeps them, in its order (by time, then arrival).
std::vector<std::string> textsIn(const fs::path& folder, const std::string& chatter) {
    std::vector<std::string> texts;
    const sys::IMStore store(folder);
    for (const auto& m :
         store.messagesBefore(chatter, std::numeric_limits<std::int64_t>::max(), 100'000)) {
        texts.push_back(m->firstBody() ? m->firstBody()->text : std::string());
    }
    return texts;
}

// How many messages of a conversation the store in `folder` holds, read beside the process
// that writes it (a reader takes no lock it would wait for); 0 while there is no store yet.
int countIn(const fs::path& folder, const std::string& chatter) {
    sqlite3* db = nullptr;
    int count = 0;
    const fs::path file = folder / sys::IMStore::kDatabaseName;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM messages WHERE chatter = ?", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, chatter.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW) count = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

std::size_t linesWith(const std::string& output, std::string_view key) {
    std::size_t count = 0;
    for (std::size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1))
        ++count;
    return count;
}

class XmppArchiveTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        for (const char* account : {"alice", "bob"}) {
            ASSERT_TRUE(server.addAccount(account, secretOf(account)));
        }
    }

    // A phone of `account` in a process of its own (see im_test_peer), with its files in
    // `home`; started, not waited for.
    std::unique_ptr<testing::ChildProcess> peer(const std::string& account, const fs::path& home,
                                                std::vector<std::string> mode) {
        std::vector<std::string> args{
            IM_TEST_PEER,         "--port",          std::to_string(server.port()),
            "--domain",           server.domain(),   "--file-host",
            "http://127.0.0.1:9", "--account",       account,
            "--password",         secretOf(account), "--home",
            home.string()};
        args.insert(args.end(), mode.begin(), mode.end());
        return std::make_unique<testing::ChildProcess>(args, true);
    }

    static fs::path storeOf(const fs::path& home, const std::string& account) {
        return home / "Library" / "IMStore" / account;
    }

    // Sends `count` texts, "n0" onwards, from alice to bob in a process of its own; their ids,
    // once the server has taken every one.
    std::vector<std::string> aliceSends(int count) {
        const fs::path home = sandbox() / "alice";
        auto alice = peer("alice", home,
                          {"--mode", "send", "--to", "bob", "--count", std::to_string(count)});
        EXPECT_TRUE(alice->waitForOutput(
            [&](const std::string& out) {
                return linesWith(out, R"("sent")") == static_cast<std::size_t>(count) ||
                       linesWith(out, R"("failed")") + linesWith(out, R"("error")") > 0;
            },
            std::chrono::seconds(static_cast<int>(kWait))));
        alice->closeInput();
        EXPECT_EQ(alice->wait(), 0);
        EXPECT_EQ(linesWith(alice->output(), R"("failed")"), 0u) << alice->output();
        std::vector<std::string> ids;
        std::istringstream lines(alice->output());
        for (std::string line; std::getline(lines, line);) {
            const auto report = sys::Json::decode(line);
            if (report && (*report)["sent"].isString()) ids.push_back((*report)["sent"].asString());
        }
        return ids;
    }

    testing::ProsodyServer server;
};

// The issue's case, with the server's own stream-management queue (prosody's default, 500
// stanzas): more messages wait than that queue holds, and the receiving app is killed while it
// stores them, three times. Then it stays, and has every message once, in the order sent.
TEST_F(XmppArchiveTest, AReceiverKilledWhileStoringMoreThanTheServersQueueLosesNothing) {
    constexpr int kWaiting = 600;
    const std::vector<std::string> sent = aliceSends(kWaiting);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kWaiting));

    const fs::path home = sandbox() / "bob";
    const fs::path bobStore = storeOf(home, "bob");
    for (int kill = 1; kill <= 3; ++kill) {
        auto bob = peer("bob", home, {"--mode", "receive"});
        // Killed once its store has taken some more of them.
        const int stored = countIn(bobStore, "alice") + 20;
        ASSERT_TRUE(loop().runUntil([&] { return countIn(bobStore, "alice") >= stored; }, kWait))
            << bob->output();
        bob->signal(SIGKILL);
        ASSERT_EQ(bob->wait(), 128 + SIGKILL);
        ASSERT_LT(countIn(bobStore, "alice"), kWaiting) << "killed before it had them all";
    }

    // Its login ends once what the server took for it is stored.
    auto bob = peer("bob", home, {"--mode", "receive"});
    ASSERT_TRUE(bob->waitForOutput(
        [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
        std::chrono::seconds(static_cast<int>(kWait))))
        << bob->output();
    bob->closeInput();
    EXPECT_EQ(bob->wait(), 0);

    std::vector<std::string> expected;
    for (int i = 0; i < kWaiting; ++i) expected.push_back("n" + std::to_string(i));
    EXPECT_EQ(textsIn(bobStore, "alice"), expected) << "each message once, in order";
}

}  // namespace
