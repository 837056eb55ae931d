// A chat's "load more" with a long history: the page of 20 messages before the first row,
// read from the IM store, converted to rows and put above the rows shown, with 1,000 and with
// 50,000 rows shown (a conversation of 60,000 messages). The rows shown stay as they are, so
// the two should cost the same; beside it the list built anew, as a page was before, and the
// row heights the table then asks for.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/StoredChat.h"
#include "chat/MessageModel.h"
#include "chat/MessageModelManager.h"
#include "chat/SmsListModel.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/kits/im/IMStore.h"
#include "testing/SandboxTest.h"

namespace chat_history_bench {

namespace fs = std::filesystem;

constexpr int kStored = 60'000;
constexpr const char* kMe = "a1b2c3d4e5f60718";
constexpr const char* kPartner = "3cd24fb0d6963f7d";

// A signed-in account whose conversation with the partner holds kStored messages, the
// conversation's chat list with the newest `shown` of them as rows.
class LongChat {
public:
    explicit LongChat(int shown)
        : root_(fs::temp_directory_path() /
                ("drapolix-bench-chat-history-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        testing::resetProcessState();
        sys::Paths::setRootForTesting(root_);
        client_ = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        client_->asyncLogin(kMe, "pw", nullptr);
        sys::RunLoop::main().runUntilIdle();
        fill(sys::Paths::library() / "IMStore" / kMe / sys::IMStore::kDatabaseName);
        model_ = std::make_shared<SmsListModel>(*client_);
        conversation_ = client_->conversationForChatter(kPartner);
        model_->setConversation(conversation_);
        const auto messages = conversation_->loadNumbersOfMessages(shown, INT64_MAX);
        for (const auto& message : messages) {
            model_->modelItemArray().push_back(
                MessageModelManager::modelWithMessage(message, *client_));
        }
    }
    ~LongChat() {
        model_.reset();
        conversation_.reset();
        client_.reset();
        testing::resetProcessState();
        sys::Paths::setRootForTesting({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    SmsListModel& model() { return *model_; }
    sys::IMClient& client() { return *client_; }

private:
    // Both sides' texts with the chat's extension.
    static void fill(const fs::path& database) {
        const StoredChat chat{
            .chatter = kPartner,
            .me = kMe,
            .alternating = true,
            .ext = sys::Json::encode(sys::Value::dictionary(
                {{"sender", sys::Value::dictionary({{"uid", "1001"}, {"nickname", "林默"}})},
                 {"target", sys::Value::dictionary({{"uid", "2"}, {"nickname", "苏小暖"}})}})),
            .timeStep = 1000,
            .text = [](int i) { return "第" + std::to_string(i) + "条 今天穿什么好呢[):]"; },
        };
        writeStoredChat(database, kStored, chat);
    }

    fs::path root_;
    std::unique_ptr<sys::IMClient> client_;
    sys::IMConversationPtr conversation_;
    std::shared_ptr<SmsListModel> model_;
};

// One "load more": the page before the first row, read, converted and put above the rows. The
// rows it added are taken away again, untimed, so every round starts from `shown` rows.
void BM_ChatLoadMore(benchmark::State& state) {
    LongChat chat(static_cast<int>(state.range(0)));
    auto& items = chat.model().modelItemArray();
    for (auto _ : state) {
        const auto first = std::static_pointer_cast<MessageModel>(items.front())->message;
        auto page = chat.model().loadPageBefore(first);
        const std::size_t added = chat.model().prependPage(std::move(*page));
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(added));
        state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ChatLoadMore)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// Beside it, the same page as a list built anew: the newest shown + 20 messages read and every
// one converted (the rows shown included), which is what a page cost before.
void BM_ChatLoadMoreRebuildingTheList(benchmark::State& state) {
    const auto shown = static_cast<std::size_t>(state.range(0));
    LongChat chat(static_cast<int>(shown));
    for (auto _ : state) {
        const auto conversation = chat.model().conversation();
        const auto messages =
            conversation->loadNumbersOfMessages(shown + SmsListModel::kPageSize, INT64_MAX);
        SmsListModel::Items rebuilt;
        rebuilt.reserve(messages.size());
        for (const auto& message : messages) {
            rebuilt.push_back(MessageModelManager::modelWithMessage(message, chat.client()));
        }
        benchmark::DoNotOptimize(rebuilt.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ChatLoadMoreRebuildingTheList)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// The heights a table reload asks of the chat for every row once the page is above the rows:
// the page's 20 new rows are measured (their row classes lay them out), the rows shown answer
// what they measured before.
void BM_ChatLoadMoreRowHeights(benchmark::State& state) {
    LongChat chat(static_cast<int>(state.range(0)));
    auto& items = chat.model().modelItemArray();
    constexpr std::int64_t kWidth = 320;
    for (const auto& item : items) {
        SmsListVC::rowHeight(std::static_pointer_cast<MessageModel>(item), kWidth);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto first = std::static_pointer_cast<MessageModel>(items.front())->message;
        const std::size_t added =
            chat.model().prependPage(std::move(*chat.model().loadPageBefore(first)));
        state.ResumeTiming();
        double total = 0;
        for (const auto& item : items) {
            total += SmsListVC::rowHeight(std::static_pointer_cast<MessageModel>(item), kWidth);
        }
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(added));
        state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ChatLoadMoreRowHeights)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

}  // namespace chat_history_bench
