/*
 * Checks how URLs reach handlers by three routes: one protocol's entry map, the shared
 * dispatcher's ordered list, and a binding to a single object. Two fake handlers append each offer
 * to one static list, and the tests read it to see who was asked, in what order and with what
 * query. Entry maps name classes as text, so both fakes are registered by name during static
 * initialisation, before a test can run.
 */
#include "shell/foAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Object.h"
#include "shell/ActionProtocol.h"
#include "shell/ObjActionObject.h"
#include "shell/foObjAction.h"
#include "testing/SandboxTest.h"

namespace {

// One offer made to a handler. A missing query means no dictionary was passed, except for
// RefusingHandler, which records nullopt whatever it was given.
struct Call {
    std::string handler, url;
    std::optional<sys::Dictionary> query;
};
// Handlers made from a class name are out of the tests' reach, so they report here and not in a
// member.
std::vector<Call>& calls() {
    static std::vector<Call> list;
    return list;
}

// A handler class created by name for each URL it is offered; it takes every URL.
class OpenItemHandler : public sys::Object, public ObjActionObject {
public:
    bool performActionObjectWithUrl(const std::string& url,
                                    const std::optional<sys::Dictionary>& queryDic) override {
        calls().push_back({"OpenItemHandler", url, queryDic});
        return true;
    }
};

// One that never takes a URL.
class RefusingHandler : public sys::Object, public ObjActionObject {
public:
    bool performActionObjectWithUrl(const std::string& url,
                                    const std::optional<sys::Dictionary>&) override {
        // Recorded before refusing, so a test can tell a handler that declined from one that was
        // not asked.
        calls().push_back({"RefusingHandler", url, std::nullopt});
        return false;
    }
};

// The && makes this true only if both registrations succeed; SetUp() stops the test otherwise.
const bool registered =
    sys::ClassRegistry::registerClass<OpenItemHandler>("OpenItemHandler", "NSObject") &&
    sys::ClassRegistry::registerClass<RefusingHandler>("RefusingHandler", "NSObject");

std::shared_ptr<ActionProtocol> protocol(const std::string& text,
                                         std::map<std::string, std::string> entries) {
    auto p = std::make_shared<ActionProtocol>();
    p->setProtocol(text);
    p->setEntryMap(std::move(entries));
    return p;
}

class ActionDispatchTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(registered);
        // The list outlives each test, so offers left by an earlier one would upset the size
        // checks.
        calls().clear();
    }
};

TEST_F(ActionDispatchTest, AProtocolHandsRegisteredKeysToTheirClass) {
    // NoSuchHandler is not registered here: its key matches, yet the URL must still be refused.
    const auto app = protocol("app", {{"open/item", "OpenItemHandler"},
                                      {"Open/Upper", "OpenItemHandler"},
                                      {"gone/class", "NoSuchHandler"},
                                      {"empty/name", ""}});
    struct Case {
        const char* url;
        bool taken;
        std::optional<sys::Dictionary> query;
    };
    const std::vector<Case> cases = {
        // The piece without "=" is dropped.
        {"app://open/item?id=5&x", true, sys::Dictionary{{"id", "5"}}},
        {"app://open/item", true, std::nullopt},
        {"app://open/item?x", true, std::nullopt},
        // The protocol text may stand anywhere in the URL, even only in its query.
        {"web://open/item?u=app", true, sys::Dictionary{{"u", "app"}}},
        {"web://open/item", false, std::nullopt},
        {"app://open/other", false, std::nullopt},
        // Keys are case-sensitive, the host's case included.
        {"app://open/upper", false, std::nullopt},
        {"app://Open/Upper", true, std::nullopt},
        {"app://OPEN/item", false, std::nullopt},
        {"app://gone/class", false, std::nullopt},
        {"app://empty/name", false, std::nullopt},
        {"app open/item", false, std::nullopt},  // not a URL
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        calls().clear();
        EXPECT_EQ(app->performActionProtocolWithUrl(c.url), c.taken) << c.url;
        // A fatal check, because the lines below index the first call and need it to exist.
        ASSERT_EQ(calls().size(), c.taken ? 1u : 0u) << c.url;
        if (!c.taken) continue;
        EXPECT_EQ(calls()[0].url, c.url);
        EXPECT_EQ(calls()[0].query.has_value(), c.query.has_value()) << c.url;
        if (c.query) {
            EXPECT_EQ(sys::Value(*calls()[0].query), sys::Value(*c.query)) << c.url;
        }
    }
    EXPECT_FALSE(protocol("", {{"open/item", "OpenItemHandler"}})
                     ->performActionProtocolWithUrl("app://open/item"));
}

TEST_F(ActionDispatchTest, TheDispatcherAsksProtocolsInOrderUntilOneTakesIt) {
    const auto action = foAction::sharedInstance();
    EXPECT_EQ(foAction::sharedInstance(), action);
    EXPECT_FALSE(action->performActionWithUrl("app://open/item")) << "no protocols";

    // The array comes back by reference, so these pushes change the shared instance itself. All
    // three protocols match the same URL, which leaves order alone to decide who is asked.
    action->actionProtocolArray().push_back(protocol("app", {{"open/item", "RefusingHandler"}}));
    action->actionProtocolArray().push_back(protocol("app", {{"open/item", "OpenItemHandler"}}));
    action->actionProtocolArray().push_back(protocol("app", {{"open/item", "OpenItemHandler"}}));
    EXPECT_TRUE(action->performActionWithUrl("app://open/item"));
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].handler, "RefusingHandler");
    EXPECT_EQ(calls()[1].handler, "OpenItemHandler") << "the third is not asked";

    // The local pointer still holds the old instance with its three protocols, so the checks below
    // fetch the instance again. Purging also keeps those protocols from leaking into later tests.
    foAction::purgeSharedInstance();
    EXPECT_TRUE(foAction::sharedInstance()->actionProtocolArray().empty());
    EXPECT_FALSE(foAction::sharedInstance()->performActionWithUrl("app://open/item"));
}

TEST_F(ActionDispatchTest, AnObjectBindingAnswersItsOneKey) {
    // The test holds its own reference, so the handler stays alive through every call below.
    const auto handler = std::make_shared<OpenItemHandler>();
    foObjAction binding;
    binding.setProtocol("shop");
    binding.setEntryKey("goods.host/detail");
    binding.setObjAction(handler);
    EXPECT_TRUE(binding.performActionWithUrl("shop://goods.host/detail?gid=12"));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(sys::Value(*calls()[0].query), sys::Value(sys::Dictionary{{"gid", "12"}}));

    // Each of these three differs from the bound URL in one part: the path, the scheme, then the
    // case of the host.
    EXPECT_FALSE(binding.performActionWithUrl("shop://goods.host/list"));
    EXPECT_FALSE(binding.performActionWithUrl("mall://goods.host/detail"));
    EXPECT_FALSE(binding.performActionWithUrl("shop://Goods.host/detail"));
    // With the key's case changed to match, the URL refused just above is taken, which shows that
    // case alone caused the refusal.
    binding.setEntryKey("Goods.host/detail");
    EXPECT_TRUE(binding.performActionWithUrl("shop://Goods.host/detail"));
    binding.setObjAction(std::weak_ptr<OpenItemHandler>());
    EXPECT_FALSE(binding.performActionWithUrl("shop://goods.host/detail")) << "no object";
}

}  // namespace
