/*
 * Checks which observers a property tells: those registered when the value changes or a
 * notification is forced, but not ones already removed, tied to an owner that is gone, or removed
 * by another observer during the same notification. The observers count or record their calls in
 * locals of each test.
 */
#include "platform/uikit/Observable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sys {
namespace {

using Change = std::pair<bool, bool>;

TEST(ObservableTest, SetTellsObserversOfChangesOnly) {
    Observable<bool> shown;
    std::vector<Change> seen;
    shown.addObserver([&](bool before, bool after) { seen.push_back({before, after}); });
    struct Step {
        bool value;
        bool always;
    };
    // Starting from false, the first step is a change, the second is silent, the third is forced
    // and reports true to true, and the last is a change: three reports from four steps.
    for (const Step& s :
         {Step{true, false}, Step{true, false}, Step{true, true}, Step{false, false}}) {
        shown.set(s.value, s.always);
    }
    EXPECT_EQ(seen, (std::vector<Change>{{false, true}, {true, true}, {true, false}}));
    EXPECT_FALSE(shown.get());
}

TEST(ObservableTest, RemovedObserversAreNotToldAgain) {
    Observable<int> count(1);
    int first = 0, second = 0;
    const auto token = count.addObserver([&](int, int) { ++first; });
    count.addObserver([&](int, int) { ++second; });
    count.set(2);
    count.removeObserver(token);
    count.set(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(count.observerCount(), 1u);
}

TEST(ObservableTest, ObserversOfAGoneOwnerAreSkipped) {
    Observable<std::string> title;
    auto owner = std::make_shared<int>(0);
    auto keeper = std::make_shared<int>(0);
    int told = 0;
    title.addObserver(owner, [&](const std::string&, const std::string&) { ++told; });
    title.addObserver(keeper, [&](const std::string&, const std::string&) { ++told; });
    title.set("a");
    EXPECT_EQ(told, 2);
    // Nothing removes the observer here; the expired owner alone takes it out of the count, so the
    // next set raises told only from 2 to 3.
    owner.reset();
    EXPECT_EQ(title.observerCount(), 1u);
    title.set("b");
    EXPECT_EQ(told, 3);
    title.removeObservers(keeper);
    title.set("c");
    EXPECT_EQ(told, 3);
}

TEST(ObservableTest, ObserverMayRemoveAnotherWhileBeingTold) {
    Observable<int> value;
    int later = 0;
    Observable<int>::Token laterToken = 0;
    // Added first and so told first; it reads laterToken by reference, since the token is assigned
    // only afterwards.
    value.addObserver([&](int, int) { value.removeObserver(laterToken); });
    laterToken = value.addObserver([&](int, int) { ++later; });
    value.set(1);
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace sys
