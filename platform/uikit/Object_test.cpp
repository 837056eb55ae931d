/*
 * Checks the two-step construction of toolkit objects and the values attached to them. Two helper
 * classes make themselves their own delegate in afterInit(), and record that it ran in a counter
 * or an event list, so the tests can tell when and how often the step happened. The banner is made
 * in four ways that must all give the same result, the screen both with make() and with a late
 * view load, and a plain view carries the attached values.
 */
#include "platform/uikit/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// An image banner: its own scroll view's delegate, which it can only be once it is held by a
// shared pointer.
class Banner : public View, public ScrollViewDelegate {
public:
    Banner() : scroll(std::make_shared<ScrollView>(Rect{0, 0, 320, 150})) { addSubview(scroll); }
    std::shared_ptr<ScrollView> scroll;
    int inits = 0;

protected:
    void afterInit() override {
        View::afterInit();
        ++inits;
        scroll->setDelegate(sharedFrom(this));
    }
};
// The "by name" case below creates its Banner through this registration.
SYS_REGISTER_CLASS(Banner, View);

// A screen whose table is its own data source and delegate from its first moment.
class SelfListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 568});
    // Records the steps in order, so a test can compare the whole sequence and not just that each
    // step ran.
    std::vector<std::string> events;

    void viewDidLoad() override { events.push_back("viewDidLoad"); }
    std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
        return nullptr;
    }

protected:
    void afterInit() override {
        ViewController::afterInit();
        events.push_back("afterInit");
        table->setDataSource(sharedFrom(this));
        table->setDelegate(sharedFrom(this));
    }
};

class ObjectTest : public testing::SandboxTest {};

TEST_F(ObjectTest, AfterInitRunsOnceWhicheverWayAViewIsMade) {
    // The builder uses std::make_shared, which does not run afterInit(), so the step is left to
    // the loading of the file.
    Nib::registerBuilder("ObjectTestBanner",
                         [](Object*) { return std::vector<ViewPtr>{std::make_shared<Banner>()}; });
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<Banner>()>>> ways = {
        {"make", [] { return View::make<Banner>(); }},
        {"by name", [] { return ClassRegistry::create<Banner>("Banner"); }},
        {"interface file",
         [] {
             return std::dynamic_pointer_cast<Banner>(Nib::loadNibNamed("ObjectTestBanner")[0]);
         }},
        {"added to a superview",
         [] {
             // Here too afterInit() is still pending after construction; joining the superview is
             // what runs it.
             auto banner = std::make_shared<Banner>();
             View::make<View>()->addSubview(banner);
             return banner;
         }},
    };
    for (const auto& [name, makeBanner] : ways) {
        SCOPED_TRACE(name);
        auto banner = makeBanner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->inits, 1);
        EXPECT_EQ(banner->scroll->delegate(), banner);
        // Neither a direct call nor joining another superview may run the step again, so the count
        // stays at 1.
        banner->completeInit();
        View::make<View>()->addSubview(banner);
        EXPECT_EQ(banner->inits, 1);
    }
}

TEST_F(ObjectTest, AScreenCompletesItsInitBeforeItsViewLoads) {
    auto made = ViewController::make<SelfListScreen>();
    EXPECT_EQ(made->events, (std::vector<std::string>{"afterInit"}));
    EXPECT_EQ(made->table->delegate(), made);
    EXPECT_EQ(made->table->dataSource(), made);

    // Without make() the second step waits: the list is empty until view() is asked for, and
    // afterInit must then come before viewDidLoad.
    auto plain = std::make_shared<SelfListScreen>();
    EXPECT_TRUE(plain->events.empty());
    plain->view();
    EXPECT_EQ(plain->events, (std::vector<std::string>{"afterInit", "viewDidLoad"}));
    EXPECT_EQ(plain->table->delegate(), plain);
}

TEST_F(ObjectTest, AssociatedObjectsLiveByKeyAsLongAsTheObject) {
    // Only the addresses count as keys, so two statics with equal values still name separate
    // entries.
    static const char kNote = 0;
    static const char kOther = 0;
    auto note = std::make_shared<std::string>("kept");
    std::weak_ptr<std::string> weakNote = note;
    {
        auto view = View::make<View>();
        // Moving the pointer in leaves the view as the only owner, so the weak pointer shows when
        // the view lets go.
        view->setAssociatedObject(&kNote, std::move(note));
        EXPECT_EQ(*std::static_pointer_cast<std::string>(view->associatedObject(&kNote)), "kept");
        EXPECT_EQ(view->associatedObject(&kOther), nullptr);
        view->setAssociatedObject(&kNote, std::make_shared<std::string>("new"));
        EXPECT_TRUE(weakNote.expired()) << "a new value replaces the old";
        // Watches the new value from here on; attaching something under the other key must not
        // release it.
        weakNote = std::static_pointer_cast<std::string>(view->associatedObject(&kNote));
        view->setAssociatedObject(&kOther, std::make_shared<int>(1));
        EXPECT_FALSE(weakNote.expired());
    }
    EXPECT_TRUE(weakNote.expired()) << "released with the object";
}

}  // namespace
}  // namespace sys
