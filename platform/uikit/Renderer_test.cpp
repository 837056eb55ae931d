/*
 * Builds small view trees, draws them with a Renderer and compares the result with worked-out
 * pixels, recorded lists or placed steps. Simple cases go straight from tree to snapshot to pixel
 * probes; later ones take record, place and play apart, so that a list refreshed through its live
 * parts can be held against one recorded or placed whole. Time moves only when a test advances the
 * clock, which fixes where an animated view is at each drawing. The application, keyboard and
 * visible windows are shared, so loops that show a window hide it again before the next case
 * records the screen.
 */
#include "platform/uikit/Renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <numbers>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageProcessing.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PlacedList.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TestPixels.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// Takes canvas pixels, not points: in a snapshot at scale 2, the point (160, 150) is read at (320,
// 300).
Rgba pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixels().at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

ViewPtr colouredView(Rect frame, Color color) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

// Pixels in columns of the given colours, one pixel high.
ImagePtr stripes(std::initializer_list<Color> colours) {
    PixelBuffer pixels(static_cast<int>(colours.size()), 1);
    int x = 0;
    for (const Color& c : colours) {
        std::uint8_t* p = pixels.at(x++, 0);
        // Channels are cut, not rounded, to a byte, so 0.5 becomes 127. The colour's own alpha is
        // not read: every stripe is opaque.
        p[0] = static_cast<std::uint8_t>(c.red * 255),
        p[1] = static_cast<std::uint8_t>(c.green * 255);
        p[2] = static_cast<std::uint8_t>(c.blue * 255), p[3] = 255;
    }
    return Image::withPixels(std::move(pixels));
}

class RendererTest : public testing::SandboxTest {
protected:
    // A white 100 x 100 ground holding the views, drawn at one pixel per point.
    ImagePtr draw(const std::function<void(View& root)>& build, double scale = 1) {
        // The root itself is what gets drawn, so at scale 1 a probe's pixel coordinates are the
        // same numbers as the frames given to the root's direct subviews.
        auto root = colouredView({0, 0, 100, 100}, Color::whiteColor());
        build(*root);
        return renderer.snapshot(*root, scale);
    }

    // Lives for one test, so what it keeps from one snapshot is still there for the next snapshot
    // in the same test, but not for another test.
    Renderer renderer;
};

// One row of the table: `build` fills the white root and each probe names a pixel with the colour
// expected there.
struct Case {
    const char* name;
    std::function<void(View&)> build;
    std::vector<Probe> probes;
};

TEST_F(RendererTest, SmallHierarchies) {
    const Case cases[] = {
        {"a filled view has its colour inside and none outside",
         [](View& root) {
             // Covers x 20 to 49 and y 20 to 29, so (21, 21) lies just inside the corner while
             // (18, 25) and (35, 31) lie just past the left and bottom edges.
             root.addSubview(colouredView({20, 20, 30, 10}, Color::rgba(1, 0, 0)));
         },
         {{35, 25, kRed}, {21, 21, kRed}, {18, 25, kWhite}, {35, 31, kWhite}}},
        {"alpha 0.5 blends with what lies below",
         [](View& root) {
             auto half = colouredView({10, 10, 20, 20}, Color::rgba(1, 0, 0));
             // Half red over white keeps red at 255 and brings green and blue to 127.5; the loop's
             // tolerance of 1 accepts either rounding.
             half->setAlpha(0.5);
             root.addSubview(half);
         },
         {{20, 20, {255, 127, 127, 255}}}},
        {"alpha applies to the view and its subviews as one group",
         [](View& root) {
             auto group = colouredView({10, 10, 20, 20}, Color::rgba(1, 0, 0));
             // Same colour as its parent, over the parent's top left quarter. Were alpha applied
             // to each view in turn, (15, 15) would be covered twice and fall to about 64 in green
             // and blue; as one group it matches (25, 25), where only the parent lies.
             group->addSubview(colouredView({0, 0, 10, 10}, Color::rgba(1, 0, 0)));
             group->setAlpha(0.5);
             root.addSubview(group);
         },
         {{15, 15, {255, 127, 127, 255}}, {25, 25, {255, 127, 127, 255}}}},
        {"a hidden view draws nothing, nor do its subviews",
         [](View& root) {
             auto hidden = colouredView({10, 10, 40, 40}, Color::rgba(1, 0, 0));
             // Lands at 15 to 24 on the root, so (20, 20) tests the subview and (30, 30) the
             // hidden parent alone.
             hidden->addSubview(colouredView({5, 5, 10, 10}, Color::rgba(0, 0, 1)));
             hidden->setHidden(true);
             root.addSubview(hidden);
         },
         {{30, 30, kWhite}, {20, 20, kWhite}}},
        {"clipsToBounds cuts a child at the edge",
         [](View& root) {
             auto clip = colouredView({10, 10, 20, 20}, Color::rgba(0, 0, 1));
             clip->setClipsToBounds(true);
             // On the root this child spans 20 to 49, but its parent ends at 30: (25, 25) is red
             // and (35, 35) is cut away. The second pair has the same shape without the clip, so
             // its child still shows at (75, 35), outside the parent's 50 to 69.
             clip->addSubview(colouredView({10, 10, 30, 30}, Color::rgba(1, 0, 0)));
             root.addSubview(clip);
             auto open = colouredView({50, 10, 20, 20}, Color::rgba(0, 0, 1));
             open->addSubview(colouredView({10, 10, 30, 30}, Color::rgba(1, 0, 0)));
             root.addSubview(open);
         },
         {{25, 25, kRed}, {35, 35, kWhite}, {75, 35, kRed}, {55, 15, kBlue}}},
        {"a corner radius leaves the corner pixel unpainted",
         [](View& root) {
             auto rounded = colouredView({10, 10, 40, 40}, Color::rgba(0, 1, 0));
             // The corner's arc is centred on (20, 20). The middle of pixel (10, 10) is about 13.4
             // from there, beyond the radius of 10, while the middles of the edges stay filled.
             rounded->layer().cornerRadius = 10;
             root.addSubview(rounded);
         },
         {{10, 10, kWhite},
          {49, 49, kWhite},
          {30, 30, kGreen},
          {30, 10, kGreen},
          {10, 30, kGreen}}},
        {"a border has its colour at the edge, the background inside",
         [](View& root) {
             auto framed = colouredView({10, 10, 40, 40}, Color::rgba(0, 1, 0));
             // The border grows inwards from the frame: it takes columns 10 to 12 and 47 to 49, so
             // 11 and 48 are blue and 8 is still the white ground.
             framed->layer().borderWidth = 3;
             framed->layer().borderColor = Color::rgba(0, 0, 1);
             root.addSubview(framed);
         },
         {{11, 30, kBlue}, {48, 30, kBlue}, {30, 11, kBlue}, {30, 30, kGreen}, {8, 30, kWhite}}},
        {"a rotated view turns about its centre",
         [](View& root) {
             auto diamond = colouredView({30, 30, 40, 40}, Color::rgba(1, 0, 0));
             // Half the diagonal is 20 times the root of 2, about 28.3, so the tips reach from
             // about 21.7 to 78.3 around the centre (50, 50). That puts (50, 25) inside, though
             // the unturned box began at 30.
             diamond->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
             root.addSubview(diamond);
         },
         // The frame grows to the diamond's box; its corners stay empty, its tips are drawn.
         {{50, 50, kRed}, {50, 25, kRed}, {25, 50, kRed}, {24, 24, kWhite}, {75, 75, kWhite}}},
        {"aspect fit letterboxes the picture inside the bounds",
         [](View& root) {
             // Both columns are the same red, so smoothing where they meet cannot disturb a probe.
             auto fit =
                 std::make_shared<ImageView>(stripes({Color::rgba(1, 0, 0), Color::rgba(1, 0, 0)}));
             fit->setFrame({10, 10, 40, 40});
             fit->setContentMode(ContentMode::ScaleAspectFit);
             fit->setBackgroundColor(Color::black());
             root.addSubview(fit);
         },
         // A 2 x 1 picture in 40 x 40: 40 x 20 in the middle, black bands above and below.
         {{30, 30, kRed}, {30, 12, kBlack}, {30, 48, kBlack}, {11, 30, kRed}}},
        {"aspect fill crops the picture's sides",
         [](View& root) {
             auto fill =
                 std::make_shared<ImageView>(stripes({Color::rgba(1, 0, 0), Color::rgba(0, 1, 0),
                                                      Color::rgba(0, 1, 0), Color::rgba(0, 0, 1)}));
             fill->setFrame({20, 20, 40, 40});
             fill->setContentMode(ContentMode::ScaleAspectFill);
             // Scaled up, the picture spans x -40 to 120 on the root. The clip is what keeps
             // columns 18 and 62 white.
             fill->setClipsToBounds(true);
             root.addSubview(fill);
         },
         // 4 x 1 scaled to 160 x 40: only the two middle columns show.
         {{22, 40, kGreen},
          {57, 40, kGreen},
          {40, 40, kGreen},
          {18, 40, kWhite},
          {62, 40, kWhite}}},
        {"a resizable image keeps its caps and stretches its middle",
         [](View& root) {
             PixelBuffer pixels(3, 3, Color::rgba(0, 0, 1));
             // Sets the four bytes of the middle pixel to 255, an opaque white centre in a blue
             // ring one pixel wide.
             std::fill_n(pixels.at(1, 1), 4, 255);
             // One pixel on each side is a cap that keeps its size. With a plain stretch to 60
             // wide, the left blue column would cover 20 points and (12, 20) would be blue rather
             // than white.
             auto frame = std::make_shared<ImageView>(
                 Image::withPixels(std::move(pixels))->resizable({1, 1, 1, 1}));
             frame->setFrame({10, 10, 60, 20});
             root.addSubview(frame);
         },
         {{10, 20, kBlue}, {69, 20, kBlue}, {40, 10, kBlue}, {12, 20, kWhite}, {40, 20, kWhite}}},
        {"a range slider draws its track pictures and handle pictures",
         [](View& root) {
             auto range = View::make<RangeSlider>(Rect{0, 40, 100, 20});
             // The values lie evenly about 0.5, so the handles are probed evenly about the middle
             // of the control, at 33 and 67, with the blue track between them and the red one
             // outside.
             range->setLowerValue(0.25);
             range->setUpperValue(0.75);
             const auto picture = [](Color colour, double side) {
                 return Image::withPixels(
                     PixelBuffer(static_cast<int>(side), static_cast<int>(side), colour));
             };
             // Empty insets leave no caps, so the whole 2 x 2 picture stretches along the track.
             // It stays thin: (50, 45), inside the control but above the track, shows the ground.
             range->setTrackBackgroundImage(picture(Color::rgba(1, 0, 0), 2)->resizable({}));
             range->setTrackImage(picture(Color::rgba(0, 0, 1), 2)->resizable({}));
             range->setLowerHandleImage(picture(Color::rgba(0, 1, 0), 6));
             range->setUpperHandleImage(picture(Color::rgba(0, 1, 0), 6));
             root.addSubview(range);
         },
         {{5, 50, kRed},
          {95, 50, kRed},
          {50, 50, kBlue},
          {33, 50, kGreen},
          {67, 50, kGreen},
          {50, 45, kWhite}}},
        {"a segmented control's segments lie on its own background colour",
         [](View& root) {
             auto tabs = std::make_shared<SegmentedControl>(std::vector<std::string>{"a", "b"});
             tabs->setFrame({10, 70, 80, 20});
             tabs->setBackgroundColor(Color::black());
             tabs->setTintColor(Color::rgba(1, 0, 0));
             // Only the chosen segment is filled with the tint: (15, 80) lies in the first half
             // and turns red, (85, 80) in the second and keeps the control's black.
             tabs->setSelectedSegmentIndex(0);
             root.addSubview(tabs);
         },
         {{85, 80, kBlack}, {15, 80, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = draw(c.build);
        for (const Probe& p : c.probes) {
            const Rgba got = pixel(*image, p.x, p.y);
            // A difference of 1 in each channel is allowed for blends such as 127.5 that may round
            // either way.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], p.expected[i], 1) << "at " << p.x << "," << p.y;
        }
    }
}

TEST_F(RendererTest, AFrameMidAnimationDrawsMidWay) {
    auto root = colouredView({0, 0, 100, 20}, Color::whiteColor());
    auto moving = colouredView({0, 0, 10, 10}, Color::rgba(1, 0, 0));
    root->addSubview(moving);
    // The view's frame is set to its end at once, but drawing uses where it presents. Halfway
    // through a linear second it stands at x 40 to 49, so 45 is red while both the start and the
    // end are white.
    Animation::animate(1.0, 0, AnimationOptionCurveLinear, [&] {
        moving->setFrame({80, 0, 10, 10});
    });
    clock().advance(0.5);
    const ImagePtr image = renderer.snapshot(*root, 1);
    EXPECT_EQ(pixel(*image, 45, 5), kRed);
    EXPECT_EQ(pixel(*image, 5, 5), kWhite);
    EXPECT_EQ(pixel(*image, 85, 5), kWhite);
    // Brings the time to 1.1 s, past the one second duration, so the view is drawn at rest at x 80
    // to 89.
    clock().advance(0.6);
    EXPECT_EQ(pixel(*renderer.snapshot(*root, 1), 85, 5), kRed);
}

// Every pixel the text changed lies inside the label's frame, and some did change.
TEST_F(RendererTest, LabelTextStaysInsideItsFrame) {
    struct TextCase {
        const char* text;
        Rect frame;
        int lines;
        TextAlignment alignment;
        bool sizeToFit;
    };
    const TextCase cases[] = {
        {"Welcome back, stylist", {10, 20, 200, 30}, 1, TextAlignment::Left, true},
        {"WWWWWWWWWW 0123456789", {10, 20, 60, 30}, 1, TextAlignment::Center, false},
        {"女神为你搭配今日穿搭", {10, 20, 200, 30}, 1, TextAlignment::Right, true},
        {"召唤女神 summon a stylist 为你挑选衣服和鞋子",
         {10, 10, 120, 80},
         0,
         TextAlignment::Left,
         true},
        {"很长的中文句子一直写下去直到放不下为止", {10, 20, 90, 20}, 1, TextAlignment::Left, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = colouredView({0, 0, 220, 100}, Color::whiteColor());
        auto label = std::make_shared<Label>(c.frame);
        label->setText(c.text);
        label->setFont(Font::system(15));
        label->setNumberOfLines(c.lines);
        label->setTextAlignment(c.alignment);
        // A fitted label gets exactly the size it measured for itself, which makes the check
        // tight: text drawn wider or taller than measured counts as outside. The others keep a
        // frame too small for their text, so it has to be cut short.
        if (c.sizeToFit) {
            const Size fit = label->sizeThatFits({c.frame.width(), 0});
            label->setFrame({c.frame.origin, fit});
        }
        root->addSubview(label);
        const ImagePtr image = renderer.snapshot(*root, 2);
        const Rect frame = label->frame();
        int inked = 0, outside = 0;
        for (int y = 0; y < image->pixels().height; ++y) {
            for (int x = 0; x < image->pixels().width; ++x) {
                // Compares with exact white, so even the faintest smoothed edge of a glyph counts
                // as ink.
                if (pixel(*image, x, y) == kWhite) continue;
                // The middle of the pixel, taken back to points at scale 2: column 41 gives 20.75,
                // inside a frame that starts at 10.
                const Point point{(x + 0.5) / 2, (y + 0.5) / 2};
                (frame.contains(point) ? inked : outside)++;
            }
        }
        // Without a least amount of ink, a label that drew nothing would pass the check below.
        EXPECT_GT(inked, 50);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(RendererTest, SnapshotOfAViewEqualsItsRegionOfTheWholeDrawing) {
    auto root = colouredView({0, 0, 120, 80}, Color::whiteColor());
    auto panel = colouredView({20, 10, 80, 60}, Color::rgb255(240, 230, 200));
    panel->layer().borderWidth = 1;
    panel->layer().borderColor = Color::rgb255(120, 90, 30);
    auto title = std::make_shared<Label>(Rect{8, 8, 64, 20});
    title->setText("搭配 Look");
    panel->addSubview(title);
    auto badge = colouredView({8, 36, 30, 16}, Color::rgba(0, 0.5, 1));
    badge->layer().cornerRadius = 8;
    panel->addSubview(badge);
    root->addSubview(panel);

    const ImagePtr whole = renderer.snapshot(*root, 2);
    // The panel fills its bounds with an opaque colour, so it does not matter that its own
    // snapshot starts on a transparent ground while the whole drawing has white behind it.
    const ImagePtr part = snapshotImage(*panel, 2);
    ASSERT_EQ(part->pixels().width, 160);
    ASSERT_EQ(part->pixels().height, 120);
    int differing = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            // The panel's origin (20, 10) falls on the whole pixel (40, 20) at scale 2, so edges
            // and glyphs are smoothed alike in both pictures and can be compared exactly.
            if (pixel(*part, x, y) != pixel(*whole, 40 + x, 20 + y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A view with its own drawing that misbehaves in two ways, painting past its bounds and leaving
// the context's state changed, to show that neither reaches the rest of the tree.
class Target : public View {
public:
    using View::View;
    void drawRect(BitmapContext& context, Rect rect) const override {
        ++calls;
        // Reaches past the bounds: the clip keeps it inside.
        context.fillPath(Path::ellipse(rect.insetBy(-10, -10)), color);
        context.saveState();  // left open on purpose: the renderer closes it
        // If this shift outlived the call, whatever is drawn after the view would land far off the
        // canvas.
        context.translateBy(1000, 1000);
    }
    Color color = Color::rgba(0, 0, 1);
    // Mutable because drawRect is const. It counts each run, including those that try the drawing
    // out where nothing is painted, so tests should not expect an exact number.
    mutable int calls = 0;
};

// Each case lays green over a red box. Where the green covers it whole the red may go unpainted,
// but wherever a cover leaves a gap, a soft edge or a see-through spot, the red must still be
// there.
TEST_F(RendererTest, ABackgroundShowsWhereverLaterViewsDoNotPaintItOverWhole) {
    const Color red = Color::rgba(1, 0, 0);
    const Color green = Color::rgba(0, 1, 0);
    struct Covering {
        const char* name;
        std::function<void(View& root)> add;
        int x, y;       // a pixel of the red box
        bool redShows;  // some red left in it
    };
    const Covering cases[] = {
        {"two halves",
         [&](View& r) {
             // The halves meet at x 30 with no gap. Neither covers the box by itself, only the two
             // together.
             r.addSubview(colouredView({10, 10, 20, 40}, green));
             r.addSubview(colouredView({30, 10, 20, 40}, green));
         },
         30, 20, false},
        {"a gap between them",
         [&](View& r) {
             r.addSubview(colouredView({10, 10, 20, 40}, green));
             // Starts one point later, leaving column 30 to the red box.
             r.addSubview(colouredView({31, 10, 19, 40}, green));
         },
         30, 20, true},
        {"half a pixel off",
         [&](View& r) {
             // Column 10 is only half covered, so its smoothed edge mixes green with the red
             // below.
             r.addSubview(colouredView({10.5, 10, 40, 40}, green));
         },
         10, 20, true},
        {"rounded corners",
         [&](View& r) {
             auto cover = colouredView({10, 10, 40, 40}, green);
             cover->layer().cornerRadius = 10;
             r.addSubview(cover);
         },
         10, 10, true},
        {"in a translucent view",
         [&](View& r) {
             auto veil = std::make_shared<View>(Rect{10, 10, 40, 40});
             veil->setAlpha(0.5);
             // The green is opaque in itself, but its group is drawn at half strength, so it must
             // not count as covering the red.
             veil->addSubview(colouredView({0, 0, 40, 40}, green));
             r.addSubview(veil);
         },
         20, 20, true},
    };
    for (const Covering& c : cases) {
        const ImagePtr image = draw([&](View& root) {
            root.addSubview(colouredView({10, 10, 40, 40}, red));
            c.add(root);
        });
        // Green has no red in it, so a red channel above 0 at this pixel means that the box shows
        // through.
        EXPECT_EQ(pixel(*image, c.x, c.y)[0] > 0, c.redShows) << c.name;
        EXPECT_EQ(pixel(*image, 5, 5), kWhite) << c.name;
    }
}

TEST_F(RendererTest, ViewsDrawThemselvesClippedToTheirBounds) {
    auto root = colouredView({0, 0, 100, 100}, Color::whiteColor());
    auto target = std::make_shared<Target>(Rect{20, 20, 40, 40});
    target->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(target);
    root->addSubview(colouredView({70, 70, 10, 10}, Color::rgba(0, 1, 0)));  // drawn after the target

    const DisplayList before = renderer.record(*root);
    const ImagePtr image = renderer.snapshot(*root, 1);
    EXPECT_EQ(pixel(*image, 40, 40), kBlue);  // over its own background
    // The ellipse is 60 across and centred on (40, 40). It reaches past the view's corners, about
    // 28.3 away, and so paints all of the bounds; (18, 40) also lies within it, and only the clip
    // keeps that pixel white.
    EXPECT_EQ(pixel(*image, 21, 21), kBlue);
    EXPECT_EQ(pixel(*image, 18, 40), kWhite);
    // Fails if the state the target left open had leaked into the views after it.
    EXPECT_EQ(pixel(*image, 75, 75), kGreen);
    EXPECT_GT(target->calls, 0);

    // The snapshot ran drawRect in between, yet a recording stays the same as long as nothing has
    // told the view to display again.
    EXPECT_EQ(renderer.record(*root), before);
    target->color = Color::rgba(0, 1, 0);
    // `color` is a plain field, so assigning it tells the view nothing. This call is what makes
    // the next recording differ and the new colour get drawn.
    target->setNeedsDisplay();
    EXPECT_NE(renderer.record(*root), before);
    EXPECT_EQ(pixel(*renderer.snapshot(*root, 1), 40, 40), kGreen);
}

// A view that paints only once it is told to (its own drawing changes with its state).
class Marker : public View {
public:
    using View::View;
    void drawRect(BitmapContext& context, Rect rect) const override {
        if (marked) context.fillRect(rect, Color::rgba(0, 1, 0));
    }
    bool marked = false;
};

// What a renderer's first placing of a list passes over is what its later ones pass over: a
// view's own drawing is tried out before the view is first placed, so a bar over views that
// draw nothing is one opaque colour and a white view on white is not painted, from the first
// frame on; a view that paints is drawn in every frame, and again once it paints otherwise.
TEST_F(RendererTest, AFirstFramePassesOverWhatLaterFramesDo) {
    const Color veil = Color::rgba(0, 0, 1, 0.5);
    struct Under {
        const char* name;
        std::function<ViewPtr()> make;  // lies under the bar, over a white view on white
        bool barBlends;                 // something under the bar paints itself
    };
    const Under cases[] = {
        {"nothing drawn under the bar",
         [] {
             return std::make_shared<View>(Rect{0, 0, 1, 1});
         },
         false},
        {"a view that draws itself under it",
         [] {
             return std::make_shared<Target>(Rect{20, 0, 40, 40});
         },
         true},
        {"a view whose drawing paints nothing yet",
         [] {
             return std::make_shared<Marker>(Rect{20, 0, 40, 40});
         },
         false},
    };
    for (const Under& c : cases) {
        auto root = colouredView({0, 0, 100, 100}, Color::whiteColor());
        root->addSubview(colouredView({0, 0, 100, 100}, Color::whiteColor()));
        const ViewPtr under = c.make();
        root->addSubview(under);
        root->addSubview(colouredView({0, 0, 100, 30}, veil));

        // A renderer of its own for each case, since the fixture's would carry over what it had
        // learnt and the first placing would no longer be a first one.
        Renderer fresh;
        const DisplayList list = fresh.record(*root);
        const PlacedList first = fresh.place(list, AffineTransform::identity());
        std::size_t bar = 0, neededFills = 0;
        for (std::size_t i = 0; i < list.ops().size(); ++i) {
            // Operations and placed steps run in parallel: step i is the placing of operation i.
            // The bar is picked out by its colour, which no other fill in the tree has.
            const auto* fill = std::get_if<DisplayList::Fill>(&list.ops()[i]);
            if (!fill) continue;
            if (fill->color == veil) bar = i;
            if (first.steps()[i].needed) ++neededFills;
        }
        // Half blue over nothing but white comes out as one flat colour, so the bar can be painted
        // opaque. A view painting beneath it breaks that, and no such colour may be given.
        EXPECT_EQ(first.opaqueColourOf(bar) == nullptr, c.barBlends) << c.name;
        EXPECT_EQ(neededFills, 2u) << c.name;  // the ground and the bar

        const ImagePtr firstFrame = fresh.snapshot(*root, 2);
        const ImagePtr laterFrame = fresh.snapshot(*root, 2);
        EXPECT_EQ(firstFrame->pixels().rgba, laterFrame->pixels().rgba) << c.name;
        if (c.barBlends) {
            // At scale 2 these are the points (40, 20) and (90, 20), both under the bar. Only the
            // first lies over the self-drawing view, so its colour must differ.
            EXPECT_NE(pixel(*firstFrame, 80, 40), pixel(*firstFrame, 180, 40)) << c.name;
        }
        if (auto* marker = dynamic_cast<Marker*>(under.get())) {
            marker->marked = true;
            // What was learnt about the marker painting nothing holds for its old state only;
            // asking for display again has to make the renderer drop it.
            marker->setNeedsDisplay();
            const ImagePtr marked = fresh.snapshot(*root, 2);
            // The point (40, 35) is inside the marker but below the bar, which ends at 30, so the
            // green is unmixed.
            EXPECT_EQ(pixel(*marked, 80, 70), kGreen) << c.name;
            // The point (40, 10) is under the bar. Had the bar kept its earlier flat colour, the
            // green beneath would not show here.
            EXPECT_NE(pixel(*marked, 80, 20), pixel(*laterFrame, 80, 20)) << c.name;
        }
    }
}

TEST_F(RendererTest, RecordingChangesWithWhatTheTreeShows) {
    auto root = colouredView({0, 0, 100, 100}, Color::whiteColor());
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
    label->setText("one");
    root->addSubview(label);
    const DisplayList first = renderer.record(*root);
    EXPECT_EQ(renderer.record(*root), first);
    // The changes pile up, and each recording is compared with the one just before it, so each
    // change has to show by itself. Hiding the label comes last because changes to a hidden label
    // would not show.
    const std::vector<std::function<void()>> changes = {
        [&] { label->setText("two"); },
        [&] { label->setTextColor(Color::rgba(1, 0, 0)); },
        [&] {
            label->setFrame({1, 0, 100, 20});
        },
        [&] { root->layer().borderWidth = 1; },
        [&] { label->setHidden(true); },
    };
    DisplayList last = first;
    for (const auto& change : changes) {
        change();
        const DisplayList now = renderer.record(*root);
        EXPECT_NE(now, last);
        last = now;
    }
}

TEST_F(RendererTest, OnlyThePicturesOnScreenKeepTheirConvertedCopy) {
    auto root = colouredView({0, 0, 100, 100}, Color::whiteColor());
    auto red = std::make_shared<ImageView>(stripes({Color::rgba(1, 0, 0)}));
    auto green = std::make_shared<ImageView>(stripes({Color::rgba(0, 1, 0)}));
    red->setFrame({0, 0, 10, 10});
    green->setFrame({50, 50, 10, 10});
    root->addSubview(red);
    root->addSubview(green);
    renderer.snapshot(*root, 1);
    EXPECT_EQ(renderer.picturesKept(), 2u);

    green->setHidden(true);
    // The hidden view is missing from this recording, so the converted copy of its picture is let
    // go. The view still holds the image itself, which is why it can be shown again below.
    renderer.keepOnlyPicturesOf(renderer.record(*root));
    EXPECT_EQ(renderer.picturesKept(), 1u);

    // Shown again, it is converted again and drawn as before.
    green->setHidden(false);
    const ImagePtr again = renderer.snapshot(*root, 1);
    EXPECT_EQ(renderer.picturesKept(), 2u);
    EXPECT_EQ(pixel(*again, 55, 55), kGreen);
    EXPECT_EQ(pixel(*again, 5, 5), kRed);
}

std::shared_ptr<BasicAnimation> turning(const char* keyPath, double from, double to) {
    auto animation = BasicAnimation::withKeyPath(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(2);
    // Repeats without end, so the animation is still running however far a test moves the clock.
    animation->setRepeatCount(LayerAnimation::kForever);
    return animation;
}

// Patches one list forward through its live parts and compares it, at each step, with a recording
// made from scratch at the same time.
TEST_F(RendererTest, LivePartsRecordedAloneLaterMakeTheWholeRecordingOfThen) {
    struct LiveCase {
        const char* shows;
        std::function<void(View& ground)> build;
    };
    const LiveCase cases[] = {
        {"a ring turning in a button",
         [](View& ground) {
             auto button = colouredView({100, 300, 48, 48}, Color::rgba(1, 1, 0));
             auto ring = colouredView(button->bounds(), Color::rgba(1, 0.4, 0.6));
             // The ring turns inside a button that stands still, so its live part sits between
             // steps that do not change.
             ring->addAnimation(turning("transform.rotation.z", 0, 6.28), "circle");
             auto inside = colouredView({10, 10, 8, 8}, Color::rgba(0, 0, 1));
             inside->addAnimation(turning("opacity", 1, 0), "fade");  // within the ring's part
             ring->addSubview(inside);
             button->addSubview(ring);
             ground.addSubview(button);
         }},
        {"a spinner, and a picture flipping through its frames",
         [](View& ground) {
             auto spinner = std::make_shared<ActivityIndicatorView>(Rect{20, 20, 20, 20});
             spinner->startAnimating();
             ground.addSubview(spinner);
             auto flipping = std::make_shared<ImageView>(Rect{60, 20, 20, 20});
             flipping->setAnimationImages(
                 {stripes({Color::rgba(1, 0, 0)}), stripes({Color::rgba(0, 1, 0)})});
             flipping->setAnimationDuration(0.5);
             flipping->startAnimating();
             ground.addSubview(flipping);
         }},
        {"a view fading in from nothing",
         [](View& ground) {
             auto fading = colouredView({20, 100, 50, 50}, Color::rgba(0, 0.5, 0));
             // At the first recording the view is wholly transparent. It must be noted as a live
             // part all the same, or it could not appear later without a whole recording.
             fading->addAnimation(turning("opacity", 0, 1), "in");
             ground.addSubview(fading);
         }},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.shows);
        Application::shared().setStatusBarHidden(false);
        auto window = std::make_shared<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->addSubview(colouredView({0, 400, 320, 100}, Color::rgba(0.2, 0.2, 0.2)));
        c.build(*window);
        window->makeKeyAndVisible();
        DisplayList shown = renderer.recordScreen();  // before anything turned or showed
        // With no live parts, the replacing below would change nothing and the case would prove
        // nothing.
        EXPECT_FALSE(shown.live().empty());
        // The steps add up to 0.013, 0.313 and 1.013 s after the first recording. The same list is
        // patched each time, so a wrong replacement would also carry over into later rounds.
        for (const double later : {0.013, 0.3, 0.7}) {
            clock().advance(later);
            ASSERT_TRUE(renderer.canRecordLivePartsOf(shown));
            shown.replaceLiveParts(renderer.recordLiveParts(shown));
            const DisplayList whole = renderer.recordScreen();
            EXPECT_TRUE(shown == whole) << later << " s on";
            EXPECT_EQ(shown.nextChange(), whole.nextChange());
        }
        window->setHidden(true);
    }
}

// A turning picture's steps are placed again alone when no other step's placing depends on
// them, and the list then draws every pixel as the list placed whole does.
TEST_F(RendererTest, LivePartsArePlacedAloneWhereNothingElseDependsOnThem) {
    const auto ring = [] {
        auto view = std::make_shared<ImageView>(Rect{100, 300, 48, 48});
        view->setImage(stripes({Color::rgba(1, 0.4, 0.6), Color::rgba(0, 0, 1)}));
        view->addAnimation(turning("transform.rotation.z", 0, 6.28), "circle");
        return view;
    };
    struct PlaceCase {
        const char* shows;
        // Whether replacing the live parts should place their own steps only; otherwise the whole
        // list is expected to be placed again.
        bool alone;
        std::function<void(View& ground)> build;
    };
    const PlaceCase cases[] = {
        {"a picture turning over rows", true, [&](View& ground) { ground.addSubview(ring()); }},
        {"a bar laid over where it turns", false,
         [&](View& ground) {
             ground.addSubview(ring());
             // Reaches from y 320 to 420 and so lies over the lower part of the ring, which ends
             // at 348. How the bar is placed depends on what is below it, and that turns.
             ground.addSubview(colouredView({0, 320, 320, 100}, Color::rgba(0.9, 0.9, 0.9)));
         }},
        {"a turned view's own ground", true,
         [&](View& ground) {
             auto view = colouredView({100, 300, 48, 48}, Color::rgba(1, 1, 0));
             // Starts half a radian round, so its ground is already slanted against the pixels
             // when the list is first placed.
             view->addAnimation(turning("transform.rotation.z", 0.5, 6.78), "circle");
             ground.addSubview(view);
         }},
        {"a fading view's own ground, laid on whole pixels", false,
         [&](View& ground) {
             auto view = colouredView({100, 300, 48, 48}, Color::rgba(1, 1, 0));
             // Starts fully opaque on whole pixels, hiding the rows behind it. Once it fades they
             // show through, so steps outside the live part change as well.
             view->addAnimation(turning("opacity", 1, 0.2), "fade");
             ground.addSubview(view);
         }},
        {"a view still too faint to show", true,
         [&](View& ground) {
             auto faint = colouredView({20, 100, 50, 50}, Color::rgba(0, 0.5, 0));
             // Even at its end, 0.001 of 255 is about a quarter of one colour level, too little to
             // change a pixel.
             faint->addAnimation(turning("opacity", 0, 0.001), "in");
             ground.addSubview(faint);
         }},
        {"a translucent view around it", false,
         [&](View& ground) {
             auto around = std::make_shared<View>(Rect{0, 250, 320, 150});
             // The ring is blended as part of this half-transparent group, so the group's steps
             // cannot be placed apart from it.
             around->setAlpha(0.5);
             around->addSubview(ring());
             ground.addSubview(around);
         }},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.shows);
        Application::shared().setStatusBarHidden(true);
        auto window = std::make_shared<Window>();
        window->setBackgroundColor(Color::whiteColor());
        // Rows 43 high every 44 points leave one white point between them. The ring, from y 300 to
        // 348, crosses two rows and the gap at 327; the rows themselves never change, so they are
        // steps that need not be placed again.
        for (int row = 0; row < 12; ++row) {
            window->addSubview(colouredView({0, 64.0 + row * 44, 320, 43},
                                            Color::rgba(0.2, 0.1 * (row % 4), 0.3)));
        }
        c.build(*window);
        window->makeKeyAndVisible();
        const Size screen = Screen::main().bounds().size;
        // Two canvases of the same size and scale, so one transform serves both. Each is drawn on
        // over its earlier frame, as a screen would be.
        BitmapContext alone(screen, 2), whole(screen, 2);
        const AffineTransform toPixels = Renderer::toPixels(alone);
        PlacedList placed = renderer.place(renderer.recordScreen(), toPixels);
        for (const double later : {0.1, 0.25}) {
            clock().advance(later);
            const std::vector<DisplayList> parts = renderer.recordLiveParts(placed.list());
            std::size_t partSteps = 0;
            for (const DisplayList& part : parts) partSteps += part.ops().size();
            renderer.placeLiveParts(placed, parts);
            // Copies the list after its live parts were replaced, so both placings describe the
            // same moment and differ only in how they were made.
            const PlacedList full = renderer.place(DisplayList(placed.list()), toPixels);
            EXPECT_EQ(placed.stepsPlaced(), c.alone ? partSteps : full.stepsPlaced());
            // Keeps the check above meaningful: if the parts made up the whole list, placing them
            // alone and placing everything would give the same count.
            EXPECT_LT(partSteps, full.stepsPlaced());
            // The rectangle is the whole canvas: 320 x 568 points at scale 2.
            EXPECT_TRUE(PlacedList::changedPixels(placed, full, {0, 0, 640, 1136}).empty());
            renderer.play(placed, alone);
            renderer.play(full, whole);
            EXPECT_TRUE(alone.pixels().rgba == whole.pixels().rgba) << later;
        }
        window->setHidden(true);
    }
}

TEST_F(RendererTest, OnlyAWholeRecordingShowsTheClockTurnGoneViewsOrAClippedViewMovingIn) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto ring = colouredView({0, 0, 48, 48}, Color::rgba(1, 0.4, 0.6));
    ring->addAnimation(turning("transform.rotation.z", 0, 6.28), "circle");
    window->addSubview(ring);

    Application::shared().setStatusBarHidden(false);
    const DisplayList withClock = renderer.recordScreen();
    EXPECT_TRUE(renderer.canRecordLivePartsOf(withClock));
    // Moves to the very moment the list named as its next whole change; from that instant on, its
    // live parts are no longer enough.
    clock().advance(*withClock.wholeChange() - clock().now());  // the minute turns
    EXPECT_FALSE(renderer.canRecordLivePartsOf(withClock));

    Application::shared().setStatusBarHidden(true);
    const DisplayList withRing = renderer.recordScreen();
    EXPECT_TRUE(renderer.canRecordLivePartsOf(withRing));
    ring->removeFromSuperview();
    // Taking the view out of its window leaves this pointer holding it. Dropping that too makes
    // the view go away, so the earlier list refers to a live part that no longer exists.
    ring.reset();
    EXPECT_FALSE(renderer.canRecordLivePartsOf(withRing));

    // A clip that passed over a moving view would not show it move in.
    auto clip = colouredView({0, 0, 100, 100}, Color::whiteColor());
    clip->setClipsToBounds(true);
    auto outside = colouredView({200, 0, 20, 20}, Color::rgba(0, 0, 1));
    // The view starts centred at 210, beyond the clip's right edge at 100, and moves to 10, inside
    // it. The refusal must come straight after recording, before any time has passed.
    outside->addAnimation(turning("position.x", 210, 10), "in");
    clip->addSubview(outside);
    window->addSubview(clip);
    EXPECT_FALSE(renderer.canRecordLivePartsOf(renderer.recordScreen()));
}

TEST_F(RendererTest, ScreenShowsVisibleWindowsOnBlack) {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::whiteColor());
    // Shorter than the 568 point screen, so the black ground stays visible below y 300.
    window->setFrame({0, 0, 320, 300});
    // The window exists but has not been made visible yet, so the screen must still be black where
    // it will appear.
    const ImagePtr hidden = renderer.screenshot(1);
    EXPECT_EQ(hidden->pixels().width, 320);
    EXPECT_EQ(hidden->pixels().height, 568);
    EXPECT_EQ(pixel(*hidden, 160, 150), kBlack);
    window->makeKeyAndVisible();
    const ImagePtr shown = renderer.screenshot(2);
    EXPECT_EQ(shown->pixels().width, 640);
    // At scale 2 this is the point (160, 150), inside the window; (320, 700) is the point (160,
    // 350), below it.
    EXPECT_EQ(pixel(*shown, 320, 300), kWhite);
    EXPECT_EQ(pixel(*shown, 320, 700), kBlack);
}

TEST_F(RendererTest, TheStandInKeyboardShowsTheTitlesOfItsKeys) {
    Keyboard::sharedInstance().show();
    std::vector<PlacedText> titles;
    const DisplayList screenList = renderer.recordScreen();
    for (const DisplayList::Op& op : screenList.ops()) {
        // Keeps only text that starts at or below the keyboard's top edge, leaving out other text
        // on the screen such as the status bar's. The titles come in drawing order, which the
        // expected string relies on.
        if (const auto* text = std::get_if<DisplayList::Text>(&op);
            text && text->piece.box.y() >= Keyboard::sharedInstance().frame().y()) {
            titles.push_back(text->piece);
        }
    }
    std::string shown;
    for (const PlacedText& title : titles) shown += title.text + " ";
    EXPECT_EQ(shown, "q w e r t y u i o p a s d f g h j k l z x c v b n m delete space return ");

    // Each title is drawn dark on its white key.
    const ImagePtr screen = renderer.screenshot(1);
    for (const PlacedText& title : titles) {
        int dark = 0;
        // At scale 1 the boxes, in points, can be read as pixels. Starting from the cut-off origin
        // and running up to the far edge takes in pixels the box covers only partly.
        for (int y = static_cast<int>(title.box.y()); y < title.box.maxY(); ++y) {
            for (int x = static_cast<int>(title.box.x()); x < title.box.maxX(); ++x)
                dark += pixel(*screen, x, y)[0] < 100;
        }
        EXPECT_GT(dark, 3) << title.text;
    }
}

}  // namespace
}  // namespace sys
