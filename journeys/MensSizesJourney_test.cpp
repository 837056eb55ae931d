// A man fills his sizes with the sliders of his size editor and saves them; they come back
// when he opens the editor again.
#include "journeys/JourneyTest.h"
#include "platform/uikit/Slider.h"

namespace journeys {
namespace {

class MensSizesJourney : public JourneyTest {
protected:
    // Drags the thumb of the slider beside `caption` by `points` (to the right when positive)
    // and returns the value shown beside it then.
    std::string slide(const std::string& caption, double points) {
        Person& me = person();
        const auto slider = std::dynamic_pointer_cast<sys::Slider>(me.sliderBeside(caption));
        EXPECT_TRUE(slider) << "no slider beside " << caption << ":\n" << Person::screenDump();
        if (!slider) return {};
        const sys::Point thumb = Person::thumbCentre(*slider);
        me.drag(thumb, {thumb.x + points, thumb.y}, 12);
        me.settle();
        return shownValue(caption);
    }

    // The value drawn at the right end of the caption's line.
    std::string shownValue(const std::string& caption) {
        const Person& me = person();
        const auto slider = me.sliderBeside(caption);
        if (!slider) return {};
        const sys::Rect line = Person::screenFrame(*slider);
        for (const std::string& text : me.textsShown()) {
            const auto label = me.findText(text);
            if (!label) continue;
            const sys::Rect at = Person::screenFrame(*label);
            if (at.minX() >= line.maxX() && at.midY() > line.minY() && at.midY() < line.maxY())
                return text;
        }
        return {};
    }

    // From his side panel: his name opens his own page, whose "编辑" opens his editor.
    void openHisEditor() {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("bg_bar_list"));
        ASSERT_TRUE(me.waitForText("林默"));
        me.settle();
        ASSERT_TRUE(me.tapText("林默"));
        ASSERT_TRUE(me.waitForScreen("NormalUserProfileVC"));
        // His page's header names him (the panel's name lies under the page), over his photo.
        ASSERT_TRUE(me.waitUntil([&] { return me.findText("林默") != nullptr; }));
        me.settle();
        ASSERT_TRUE(me.waitUntil([&] {
            return Person::distinctColours({0, 70, 320, 240}) > 2;
        })) << "his photo fills the top of his page";
        Person::keepScreen("sizes-own-page");
        ASSERT_TRUE(me.tapText("编辑"));
        ASSERT_TRUE(me.waitForScreen("MensInfoModificationVC"));
        ASSERT_TRUE(me.waitForText("尺码"));
        me.settle();
    }

    void openTheSizeEditor() {
        Person& me = person();
        ASSERT_TRUE(me.tapText("尺码"));
        ASSERT_TRUE(me.waitForScreenShowing("MensSizeVC", "出生年份"));
        ASSERT_TRUE(me.waitUntil([&] { return me.sliderBeside("出生年份") != nullptr; }))
            << Person::screenDump();
        me.settle();
    }
};

TEST_F(MensSizesJourney, AManSetsHisSizesWithTheSlidersAndSavesThem) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    openHisEditor();
    ASSERT_FALSE(HasFatalFailure());
    Person::keepScreen("sizes-editor");
    openTheSizeEditor();
    ASSERT_FALSE(HasFatalFailure());
    Person::keepScreen("sizes-before");
    EXPECT_EQ(shownValue("身高(cm)"), "180") << "his stored sizes";
    EXPECT_EQ(shownValue("体重(kg)"), "72");
    EXPECT_EQ(shownValue("出生年份"), "1998");

    const std::string height = slide("身高(cm)", -30);
    const std::string weight = slide("体重(kg)", 40);
    const std::string year = slide("出生年份", -25);
    Person::keepScreen("sizes-moved");
    EXPECT_LT(std::stoi(height), 180);
    EXPECT_GT(std::stoi(weight), 72);
    EXPECT_LT(std::stoi(year), 1998);

    // Saved: the service keeps what the sliders showed, and his size row says it.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreen("MensInfoModificationVC"));
    const std::string saved = height + "cm " + weight + "kg " + year;
    ASSERT_TRUE(me.waitUntil([&] {
        return services().logLine("size of user 1001 saved: " + saved).has_value();
    })) << "saved: "
        << services().logLine("size of user 1001 saved").value_or("nothing");
    ASSERT_TRUE(me.waitForText(" " + saved + "年"));
    me.settle();
    Person::keepScreen("sizes-saved");

    // Opened again, the editor shows the saved values.
    openTheSizeEditor();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shownValue("身高(cm)"), height);
    EXPECT_EQ(shownValue("体重(kg)"), weight);
    EXPECT_EQ(shownValue("出生年份"), year);
}

}  // namespace
}  // namespace journeys
