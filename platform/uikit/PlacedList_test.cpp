/*
 * Checks placed display lists against real drawings: small view trees are recorded, placed at two
 * pixels to the point, played into bitmaps and compared by pixel or by step. The tests cover
 * partial repaints between two frames, the boxes steps may paint in, fills that are left out, and
 * translucent fills replaced by an opaque colour. One renderer serves a whole test, and it learns
 * which views draw nothing themselves by playing them. So tests that depend on that knowledge draw
 * a tree once, then place it again and inspect the second placing.
 */
#include "platform/uikit/PlacedList.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Renderer.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

constexpr double kScale = 2;
// The whole bitmap in pixels: 160 points a side times kScale gives 320. It must match the canvas
// that drawn() makes, or changed rectangles would be cut to the wrong area.
constexpr PixelRect kCanvas{0, 0, 320, 320};

ViewPtr filledView(Rect frame, Color color) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

// An opaque picture in which no two pixels share a colour, so a shift or a wrong clip shows up in
// a comparison. The largest channel value is 39 * 6 = 234, which still fits a byte.
ImagePtr gradient() {
    PixelBuffer pixels(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = pixels.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 6), p[1] = static_cast<std::uint8_t>(y * 6);
            p[2] = 200, p[3] = 255;
        }
    }
    return Image::withPixels(std::move(pixels), 2);
}

// A view with drawing of its own, which the renderer cannot reduce to fills. At a shrink of 2 its
// 40 x 40 frame holds a 36 x 36 ellipse; at 8 the ellipse is 24 x 24.
class Painter : public View {
public:
    using View::View;
    void drawRect(BitmapContext& context, Rect rect) const override {
        context.fillPath(Path::ellipse(rect.insetBy(shrink, shrink)), Color::rgba(0, 0, 1));
    }
    double shrink = 2;
};

// A white 160 x 160 ground with a little of everything the renderer draws.
class Scene {
public:
    // The members declared below are already built when this body runs, so it can use them freely.
    // The order of the addSubview calls is the painting order, with red lowest and painter on top.
    Scene() {
        root->addSubview(red);
        label->setText("女神 Stylist 7");
        label->setFont(Font::boldSystem(15));
        root->addSubview(label);
        avatar->setImage(gradient());
        // Half of the 30-point side, so the clip is a circle. A later change to this radius alters
        // the clip while the picture inside stays the same.
        avatar->layer().cornerRadius = 15;
        avatar->setClipsToBounds(true);
        root->addSubview(avatar);
        faded->setAlpha(0.5);
        // The child lies inside the half-transparent parent, so the two must fade as one group
        // rather than each on its own. Its frame counts from the parent, which puts it at (55, 45)
        // in the root.
        faded->addSubview(filledView({5, 5, 20, 20}, Color::rgba(0, 0.5, 0)));
        root->addSubview(faded);
        shadowed->layer().shadowOpacity = 0.6;
        shadowed->layer().shadowRadius = 4;
        shadowed->layer().shadowOffset = {0, 3};
        root->addSubview(shadowed);
        turned->setTransform(AffineTransform::rotation(0.3));
        root->addSubview(turned);
        root->addSubview(painter);
    }

    ViewPtr root = filledView({0, 0, 160, 160}, Color::whiteColor());
    ViewPtr red = filledView({10, 10, 30, 20}, Color::rgba(1, 0, 0));
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect{50, 10, 100, 20});
    std::shared_ptr<ImageView> avatar = std::make_shared<ImageView>(Rect{10, 40, 30, 30});
    ViewPtr faded = filledView({50, 40, 40, 40}, Color::rgba(1, 0.5, 0));
    ViewPtr shadowed = filledView({100, 40, 40, 30}, Color::rgba(0.2, 0.2, 0.9));
    ViewPtr turned = filledView({20, 100, 40, 20}, Color::rgba(0.6, 0, 0.6));
    std::shared_ptr<Painter> painter = std::make_shared<Painter>(Rect{100, 100, 40, 40});
};

class PlacedListTest : public testing::SandboxTest {
protected:
    // Records the view as it stands now, so a placing taken before a change keeps the earlier
    // frame while the scene moves on.
    PlacedList place(const View& view) {
        return renderer.place(renderer.record(view), AffineTransform::scale(kScale, kScale));
    }
    // Plays the whole list on a new canvas, giving the reference that a partial repaint is
    // compared with.
    BitmapContext drawn(const PlacedList& placed) {
        BitmapContext canvas({160, 160}, kScale);
        renderer.play(placed, canvas);
        return canvas;
    }
    // Counts pixels, not channels: one differing byte of the four is enough, and several still
    // count once. Both bitmaps must have the same size, since the loops run over the first one's.
    static int differingPixels(const BitmapContext& a, const BitmapContext& b) {
        const PixelBuffer& pa = a.pixels();
        const PixelBuffer& pb = b.pixels();
        int differing = 0;
        for (int y = 0; y < pa.height; ++y) {
            for (int x = 0; x < pa.width; ++x) {
                if (!std::equal(pa.at(x, y), pa.at(x, y) + 4, pb.at(x, y))) ++differing;
            }
        }
        return differing;
    }

    Renderer renderer;
};

TEST_F(PlacedListTest, RepaintingOnlyTheChangedPixelsGivesTheFreshDrawing) {
    struct Change {
        const char* name;
        std::function<void(Scene&)> make;
        // Where the change can show, in points (empty: anywhere).
        Rect within;
    };
    // The limits leave a little room around the old and new marks. The hidden view fills x 100 to
    // 140 and y 40 to 70, and its limit reaches 10 points further on each side to hold the
    // blurred, offset shadow.
    const Change changes[] = {
        {"a view moves",
         [](Scene& s) {
             s.red->setFrame({14, 12, 30, 20});
         },
         {9, 9, 36, 24}},
        {"a colour changes",
         [](Scene& s) { s.red->setBackgroundColor(Color::rgba(0, 1, 0)); },
         {9, 9, 32, 22}},
        {"a view is hidden", [](Scene& s) { s.shadowed->setHidden(true); }, {90, 30, 60, 50}},
        {"a text changes", [](Scene& s) { s.label->setText("女神 8"); }, {40, 0, 120, 40}},
        {"views swap their order", [](Scene& s) { s.root->bringSubviewToFront(s.red.get()); }, {}},
        {"a faded group changes its alpha", [](Scene& s) { s.faded->setAlpha(0.8); }, {}},
        {"a turned view turns further",
         [](Scene& s) { s.turned->setTransform(AffineTransform::rotation(0.5)); },
         {5, 80, 70, 60}},
        {"a view is added",
         [](Scene& s) {
             s.root->addSubview(filledView({60, 120, 10, 10}, Color::black()));
         },
         {58, 118, 14, 14}},
        {"a view is removed", [](Scene& s) { s.avatar->removeFromSuperview(); }, {8, 38, 34, 34}},
        {"a view draws itself anew",
         [](Scene& s) {
             s.painter->shrink = 8;
             // Writing shrink is a plain assignment that tells the view nothing, so the redraw has
             // to be asked for here.
             s.painter->setNeedsDisplay();
         },
         {98, 98, 44, 44}},
        {"the picture is clipped anew",
         [](Scene& s) { s.avatar->layer().cornerRadius = 5; },
         {8, 38, 34, 34}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A new scene for each change keeps the changes from adding up.
        Scene scene;
        drawn(place(*scene.root));  // as a window's earlier frames: the views are known
        const PlacedList before = place(*scene.root);
        BitmapContext canvas = drawn(before);
        change.make(scene);
        const PlacedList after = place(*scene.root);

        const std::vector<PixelRect> changed = PlacedList::changedPixels(before, after, kCanvas);
        ASSERT_FALSE(changed.empty());
        // The canvas still holds the earlier frame, so any pixel that changed outside these
        // rectangles would stay stale and be counted below.
        renderer.play(after, canvas, changed);
        EXPECT_EQ(differingPixels(canvas, drawn(after)), 0);
        if (change.within.isEmpty()) continue;
        // Points become pixels: the moved view's limit {9, 9, 36, 24} turns into {18, 18, 72, 48}.
        // Repainting the whole canvas would pass the pixel comparison, and this limit is what
        // rules it out.
        const PixelRect allowed{static_cast<int>(change.within.x() * kScale),
                                static_cast<int>(change.within.y() * kScale),
                                static_cast<int>(change.within.width() * kScale),
                                static_cast<int>(change.within.height() * kScale)};
        for (const PixelRect& r : changed) EXPECT_TRUE(allowed.contains(r)) << r.x << "," << r.y;
    }
}

TEST_F(PlacedListTest, EqualListsChangeNothingAndAnotherScaleChangesEverything) {
    Scene scene;
    EXPECT_TRUE(PlacedList::changedPixels(place(*scene.root), place(*scene.root), kCanvas).empty());
    // The same scene at one pixel to the point: the steps match but their pixels do not, so the
    // answer is the full canvas as a single rectangle.
    const PlacedList other(renderer.record(*scene.root), AffineTransform::scale(1, 1));
    EXPECT_EQ(PlacedList::changedPixels(place(*scene.root), other, kCanvas),
              std::vector<PixelRect>{kCanvas});
}

// Every step's marks stay inside the box it is placed in, however a text is squeezed or
// emboldened, a shadow blurred or a view turned: partial repaints rely on it.
TEST_F(PlacedListTest, EveryStepPaintsOnlyInsideItsBox) {
    const std::function<ViewPtr()> views[] = {
        [] {
            auto label = std::make_shared<Label>(Rect{20, 20, 60, 20});
            // Far too wide for 60 points at this size, so the text has to be squeezed or cut, and
            // its descenders reach low.
            label->setText("WWWWWWWWWWWWWWWWWWWWgjpqy 女神");
            label->setFont(Font::boldSystem(22));
            return label;
        },
        [] {
            auto label = std::make_shared<Label>(Rect{20, 20, 120, 60});
            label->setText("Ågjpqy ÉÑ 穿搭 italic");
            label->setNumberOfLines(0);
            label->setFont(Font::italicSystem(17));
            return label;
        },
        [] {
            auto shadowed = filledView({40, 40, 50, 30}, Color::rgba(0, 0, 1));
            shadowed->layer().shadowOpacity = 1;
            shadowed->layer().shadowRadius = 10;
            shadowed->layer().shadowOffset = {6, 8};
            shadowed->layer().borderWidth = 3;
            shadowed->layer().borderColor = Color::black();
            return shadowed;
        },
        [] {
            auto turned = std::make_shared<ImageView>(Rect{50, 50, 50, 50});
            turned->setImage(gradient());
            // Turned by 36 degrees, the 50-point square needs a box about 50 * (0.809 + 0.588) =
            // 69.9 points wide, so a box taken from the unturned frame would fail.
            turned->setTransform(AffineTransform::rotation(std::numbers::pi / 5));
            return turned;
        },
    };
    for (const auto& make : views) {
        // The root has no background, so pixels that nothing painted keep an alpha of zero and the
        // loop below can tell them apart.
        auto root = std::make_shared<View>(Rect{0, 0, 160, 160});
        root->addSubview(make());
        const PlacedList placed = place(*root);
        BitmapContext canvas({160, 160}, kScale);
        renderer.play(placed, canvas);
        const PixelBuffer& pixels = canvas.pixels();
        int outside = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                if (pixels.at(x, y)[3] == 0) continue;
                bool inside = false;
                for (const PlacedList::Step& step : placed.steps()) {
                    const Rect& b = step.box;
                    // Boxes are not rounded, so a pixel counts as inside when its square overlaps
                    // one at all. A box starting at x = 40.3 admits pixel 40, since 41 > 40.3, but
                    // not pixel 39.
                    inside = inside ||
                             (x + 1 > b.minX() && x < b.maxX() && y + 1 > b.minY() && y < b.maxY());
                }
                if (!inside) ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << root->subviews().front()->className();
    }
}

// A white row on a white list and the black ground behind an opaque window change no pixel:
// they are not drawn, and the picture is the same.
TEST_F(PlacedListTest, FillsThatChangeNoPixelAreLeftOut) {
    auto root = filledView({0, 0, 160, 160}, Color::whiteColor());
    auto list = filledView({0, 20, 160, 140}, Color::whiteColor());
    auto row = filledView({0, 0, 160, 40}, Color::whiteColor());
    row->addSubview(filledView({10, 10, 20, 20}, Color::rgba(1, 0, 0)));
    list->addSubview(row);
    root->addSubview(list);
    DisplayList screen;
    // Added ahead of the tree's steps, so it lies beneath the white root that covers it entirely.
    screen.add(DisplayList::Fill{{0, 0, 160, 160}, 0, Color::black()});
    const DisplayList tree = renderer.record(*root);
    for (const DisplayList::Op& op : tree.ops()) screen.add(op);
    // Once drawn, the renderer knows that none of these views draws anything itself.
    drawn(renderer.place(screen, AffineTransform::scale(kScale, kScale)));
    const PlacedList placed = renderer.place(screen, AffineTransform::scale(kScale, kScale));

    int fillsDrawn = 0;
    for (std::size_t i = 0; i < placed.list().ops().size(); ++i) {
        // For saves and restores the same flag tells whether the pair is needed, so the steps are
        // narrowed to fills first.
        if (std::holds_alternative<DisplayList::Fill>(placed.list().ops()[i]) &&
            placed.steps()[i].needed)
            ++fillsDrawn;
    }
    EXPECT_EQ(fillsDrawn, 2);  // the root's ground and the red square

    BitmapContext everything({160, 160}, kScale, Color::whiteColor());
    // The square's place in the root: the list starts at y = 20, the row at 0 within it and the
    // square at 10 within that, giving y = 30.
    everything.fillRect({10, 30, 20, 20}, Color::rgba(1, 0, 0));
    EXPECT_EQ(differingPixels(drawn(placed), everything), 0);
}

TEST_F(PlacedListTest, ATranslucentFillOverOneOpaqueColourIsPaintedAsTheColourTheyMake) {
    // A translucent bar over the screen's black, as a navigation bar with nothing under it.
    auto root = filledView({0, 0, 160, 160}, Color::black());
    auto bar = filledView({0, 0, 160, 44}, Color::white(0.97, 0.96));
    root->addSubview(bar);
    auto row = filledView({0, 44, 160, 40}, Color::whiteColor());
    row->addSubview(filledView({10, 10, 20, 20}, Color::rgba(0.2, 0.5, 1, 0.5)));  // over the row
    root->addSubview(row);
    // Once drawn, the renderer knows that none of these views draws anything itself.
    drawn(place(*root));
    const PlacedList placed = place(*root);

    std::vector<const Color*> opaque;
    int groundsDrawnWhole = 0;
    for (std::size_t i = 0; i < placed.list().ops().size(); ++i) {
        const auto* fill = std::get_if<DisplayList::Fill>(&placed.list().ops()[i]);
        if (!fill) continue;
        // Gathered in painting order: the bar comes first, the blue square second.
        if (fill->color.alpha < 1) opaque.push_back(placed.opaqueColourOf(i));
        // A fill with no visible part listed is painted whole. The bar, now opaque, hides the
        // ground from y 0 to 44 and the row from 44 to 84, so the ground should be cut down to
        // what lies below 84.
        if (fill->color == Color::black() && placed.steps()[i].needed && !placed.visiblePartOf(i))
            ++groundsDrawnWhole;
    }
    ASSERT_EQ(opaque.size(), 2u);
    ASSERT_NE(opaque[0], nullptr);
    // White 0.97 at alpha 0.96 over black leaves 0.97 * 0.96 + 0 * 0.04 = 0.9312.
    EXPECT_NEAR(opaque[0]->red, 0.97 * 0.96, 1e-9);
    EXPECT_EQ(opaque[0]->alpha, 1);
    ASSERT_NE(opaque[1], nullptr);
    EXPECT_NEAR(opaque[1]->blue, 1 * 0.5 + 1 * 0.5, 1e-9);
    EXPECT_EQ(groundsDrawnWhole, 0) << "the black under the bar is painted over";

    // The same pixels as blending, to the rounding of a channel.
    BitmapContext blended({160, 160}, kScale);
    blended.fillRect({0, 0, 160, 160}, Color::black());
    blended.fillRect({0, 0, 160, 44}, Color::white(0.97, 0.96));
    blended.fillRect({0, 44, 160, 40}, Color::whiteColor());
    blended.fillRect({10, 54, 20, 20}, Color::rgba(0.2, 0.5, 1, 0.5));
    const BitmapContext fast = drawn(placed);
    // Pixels, not points: two in the bar, which ends at row 88, one in the blue square (columns 20
    // to 60, rows 108 to 148) and one on the bare black ground below row 168.
    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{300, 80}, std::pair{40, 120}, std::pair{100, 200}}) {
        const std::uint8_t* a = blended.pixels().at(x, y);
        const std::uint8_t* b = fast.pixels().at(x, y);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 1) << x << "," << y;
    }
}

}  // namespace
}  // namespace sys
