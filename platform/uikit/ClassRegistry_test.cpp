/*
 * Checks that classes registered with a name and a parent name can be created by name, and that
 * ancestry is answered from those registrations rather than from C++ inheritance. The macros set
 * up the chain GoodsListScreen, ListScreen, ScreenBase, Object, and all the tests share that one
 * registry. The last test adds to it, so it has to run after the one that expects Unregistered to
 * be missing.
 */
#include "platform/uikit/ClassRegistry.h"

#include <gtest/gtest.h>

namespace sys {
namespace {

class ScreenBase : public Object {
public:
    virtual int depth() const = 0;
};
class ListScreen : public ScreenBase {
public:
    int depth() const override { return 1; }
};
class GoodsListScreen : public ListScreen {
public:
    int depth() const override { return 2; }
};
class NeedsArgument : public Object {
public:
    explicit NeedsArgument(int) {}
};
class Unregistered : public ListScreen {};

SYS_REGISTER_CLASS(ScreenBase, Object);
SYS_REGISTER_CLASS(ListScreen, ScreenBase);
SYS_REGISTER_CLASS(GoodsListScreen, ListScreen);
SYS_REGISTER_CLASS(NeedsArgument, Object);

TEST(ClassRegistryTest, CreatesRegisteredClassesByName) {
    const auto created = ClassRegistry::create("GoodsListScreen");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->className(), "GoodsListScreen");
    const auto typed = ClassRegistry::create<ScreenBase>("GoodsListScreen");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->depth(), 2);

    // Null covers unknown names and also registered classes that cannot be built without
    // arguments: ScreenBase is abstract and NeedsArgument has no default constructor.
    for (const char* none : {"NoSuchScreen", "", "ScreenBase", "NeedsArgument", "Object"}) {
        EXPECT_EQ(ClassRegistry::create(none), nullptr) << none;
    }
    // ListScreen can be created, but it is not a NeedsArgument, so the typed form gives null.
    EXPECT_EQ(ClassRegistry::create<NeedsArgument>("ListScreen"), nullptr);
}

TEST(ClassRegistryTest, IsKindOfFollowsTheParentChain) {
    struct Case {
        const char* className;
        const char* ancestor;
        bool kind;
    };
    // Unregistered derives from ListScreen in C++, yet without a registration it counts only as a
    // kind of itself.
    const Case cases[] = {
        {"GoodsListScreen", "GoodsListScreen", true},
        {"GoodsListScreen", "ListScreen", true},
        {"GoodsListScreen", "ScreenBase", true},
        {"GoodsListScreen", "Object", true},
        {"ListScreen", "GoodsListScreen", false},
        {"GoodsListScreen", "NeedsArgument", false},
        {"Unregistered", "Unregistered", true},
        {"Unregistered", "ListScreen", false},
        {"GoodsListScreen", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassRegistry::isKindOf(c.className, c.ancestor), c.kind)
            << c.className << " / " << c.ancestor;
    }
    EXPECT_TRUE(ClassRegistry::isKindOf(GoodsListScreen(), "ScreenBase"));
    EXPECT_FALSE(ClassRegistry::isKindOf(ListScreen(), "GoodsListScreen"));
    EXPECT_EQ(ClassRegistry::ancestry("GoodsListScreen"),
              (std::vector<std::string>{"GoodsListScreen", "ListScreen", "ScreenBase", "Object"}));
}

TEST(ClassRegistryTest, ParentNamesAndExplicitRegistration) {
    EXPECT_EQ(ClassRegistry::parentName("ListScreen"), "ScreenBase");
    EXPECT_EQ(ClassRegistry::parentName("Unregistered"), std::nullopt);
    EXPECT_FALSE(ClassRegistry::isRegistered("Unregistered"));

    ClassRegistry::registerClass<Unregistered>("Unregistered", "ListScreen");
    EXPECT_TRUE(ClassRegistry::isKindOf(Unregistered(), "ScreenBase"));
    EXPECT_NE(ClassRegistry::create<ListScreen>("Unregistered"), nullptr);

    // A chain that loops back on itself ends instead of spinning.
    ClassRegistry::registerClass("LoopA", "LoopB");
    // From LoopA the chain goes to LoopB and back to LoopA, so LoopB is found but Object is not
    // reached.
    ClassRegistry::registerClass("LoopB", "LoopA");
    EXPECT_FALSE(ClassRegistry::isKindOf("LoopA", "Object"));
    EXPECT_TRUE(ClassRegistry::isKindOf("LoopA", "LoopB"));
}

}  // namespace
}  // namespace sys
