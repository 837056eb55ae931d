#pragma once

// Test support for the paged list screens (header only; included by their tests): a paging
// service on loopback, a window to show a screen in, and the signed-in user.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "shell/HttpRequestTask.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/BaseNavigationController.h"
#include "ui/TNListModel.h"
#include "ui/TNListReplyCache.h"

namespace listtest {

inline constexpr const char* kFeedPath = "/api/feed";

// One page of the feed: `count` items named by `prefix` and their index, then the cursor.
struct Page {
    int count = 0;
    std::string prefix;
    std::string nextpage;
};

inline std::string pageJson(const Page& page) {
    std::string list;
    for (int i = 0; i < page.count; ++i) {
        if (!list.empty()) list += ",";
        const std::string name = page.prefix + std::to_string(i);
        list += R"({"id":")" + name + R"(","name":")" + name + R"("})";
    }
    return R"({"errCode":200,"errMsg":"","data":{"nextpage":")" + page.nextpage + R"(","list":[)" +
           list + "]}}";
}

// The texts of the toasts on the window (labels laid directly on it), once the loop has shown
// what was posted.
inline std::vector<std::string> toastTexts(const sys::Window& window) {
    sys::RunLoop::main().runUntilIdle();
    std::vector<std::string> texts;
    for (const auto& view : window.subviews()) {
        if (auto label = std::dynamic_pointer_cast<sys::Label>(view))
            texts.push_back(label->text());
    }
    return texts;
}

// The request of one feed page, as the list screens of the subsystems build it.
inline HttpRequestTask feedTask(std::int64_t type, const TNListModel& model,
                                std::weak_ptr<const void> observer) {
    HttpRequestTask task;
    task.requestUrl = kFeedPath;
    task.params = std::make_shared<sys::Dictionary>(
        sys::Dictionary{{"nextpage", type == 0 ? std::string("0") : model.nextPage()}});
    task.observer = std::move(observer);
    return task;
}

// A screen's view of the service: each cursor ("nextpage" sent) has its page; a cursor with
// no page is answered with the business error {"errCode": 500, "errMsg": "服务器忙"}.
class FeedService {
public:
    FeedService() {
        service.reply("GET", kFeedPath, [this](const testing::RecordedRequest& request) {
            const std::string cursor = request.queryValue("nextpage").value_or("");
            std::lock_guard lock(mutex_);
            const auto it = pages_.find(cursor);
            if (it == pages_.end()) return testing::FakeReply{kBusyReply};
            return testing::FakeReply{pageJson(it->second)};
        });
    }

    void page(const std::string& cursor, Page page) {
        std::lock_guard lock(mutex_);
        pages_[cursor] = std::move(page);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        pages_.clear();
    }
    // The "nextpage" of each request so far, in order.
    std::vector<std::string> cursorsAsked() const {
        std::vector<std::string> cursors;
        for (const auto& request : service.requests("GET", kFeedPath)) {
            cursors.push_back(request.queryValue("nextpage").value_or("?"));
        }
        return cursors;
    }

    static constexpr const char* kBusyReply = R"({"errCode":500,"errMsg":"服务器忙"})";

private:
    std::mutex mutex_;
    std::map<std::string, Page> pages_;

public:
    // Last: its server threads read the pages, so it stops before they go.
    testing::FakeService service;
};

class ListScreenTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", feed.service.baseUrl());
        sys::Config::shared().setForTesting("signing_salt", "Qx7Lm2Np9Rs4");
        window = std::make_shared<sys::Window>();
    }
    void TearDown() override {
        TNListReplyCache::sharedInstance().waitUntilIdle();
        SandboxTest::TearDown();
    }

    // Shows the screen at the root of a navigation stack in the key window.
    void show(const std::shared_ptr<sys::ViewController>& screen) {
        window->setRootViewController(std::make_shared<BaseNavigationController>(screen));
        window->makeKeyAndVisible();
        loop().runUntilIdle();
    }

    // Runs the loop until `done`, failing the test when it never comes.
    void waitUntil(const std::function<bool()>& done) { ASSERT_TRUE(loop().runUntil(done)); }
    std::size_t requestCount() const { return feed.service.requests("GET", kFeedPath).size(); }

    std::vector<std::string> toasts() const { return toastTexts(*window); }

    static void signIn(const std::string& uid) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        user->setAccessToken("token-" + uid);
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    }

    FeedService feed;
    std::shared_ptr<sys::Window> window;
};

}  // namespace listtest
