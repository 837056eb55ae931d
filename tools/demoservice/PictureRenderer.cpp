/*
 * Turns a path such as "goods/30001_tee-white.png" into PNG bytes, with the path as its sole
 * input. png() checks the folder and the name, draw() splits the name into a motif, a colour and a
 * hash, and the function for the folder's kind picks a scene; the hash settles what the words
 * leave open, so a name keeps its choices from call to call. The scenes place garments and people
 * through the art namespace, whose drawings work in a 100-unit grid that is undone afterwards. The
 * helpers first build a path on the shared cairo context, then fill or stroke it, which uses the
 * path up. Later shapes cover earlier ones, so the order of the calls is the order of the layers.
 */
#include "tools/demoservice/PictureRenderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace demoservice {
namespace {

// ---- The drawings the pictures are made of: garments laid flat, people and a few
// pictograms, as cairo paths. Each drawing fills a square (or, for a figure, a 3:4 box) given
// in the caller's units and draws in its own grid of 100 units per side.
namespace art {

// Channels are fractions from 0 to 1, as cairo takes them. A default Rgb is black.
struct Rgb {
    double r = 0, g = 0, b = 0;

    static Rgb hex(std::uint32_t rgb);
    // Towards white (amount > 0) or black (amount < 0), amount in [-1, 1].
    Rgb lighter(double amount) const;
    // t 0 gives this colour and t 1 gives `other`. Unlike lighter(), it does not clamp t, so a t
    // outside 0 to 1 leaves the range between the two.
    Rgb mix(const Rgb& other, double t) const;
    double luminance() const;
    // A line colour that shows on this colour: darker on light colours, lighter on dark ones.
    Rgb edge() const;
};

// A new garment needs a case in garment(), or it draws nothing, and one in extentOf() when it
// fills just a band of its square. Dress and Skirt have no row in kGarments, so garmentOf()
// answers with the tee's row for them.
enum class Garment {
    Tee,
    Polo,
    Shirt,
    Hoodie,
    Sweater,
    Jacket,
    Suit,
    Trench,
    Down,
    Coat,
    Jeans,
    Chinos,
    Trousers,
    Joggers,
    Shorts,
    Sneakers,
    Oxfords,
    Canvas,
    Boots,
    Cap,
    Scarf,
    Belt,
    Backpack,
    Watch,
    Dress,
    Skirt,
};

// A garment laid flat in the square (x, y, side).
void garment(cairo_t* cr, Garment garment, const Rgb& colour, double x, double y, double side);

// What sets one person apart from another; the face and body proportions are fixed in the drawing
// functions. personOf() fills it from a name's hash.
struct Person {
    bool woman = false;
    Rgb skin;
    Rgb hair;
    // For a woman it chooses the hair behind the head, for a man the hair over the forehead.
    int hairStyle = 0;  // 0 or 1: two cuts of each
};

// Head and shoulders, for a round avatar filling the square (x, y, side); `clothes` colours the
// shoulders.
void portrait(cairo_t* cr, const Person& person, const Rgb& clothes, double x, double y,
              double side);

// The pieces a figure wears, each with its own colour. A Dress as the top changes more than the
// top: figure() then draws bare arms and legs and skips the bottom.
struct Outfit {
    Garment top = Garment::Tee;
    Rgb topColour;
    Garment bottom = Garment::Jeans;  // unused under a dress
    Rgb bottomColour;
    Garment shoes = Garment::Sneakers;
    Rgb shoeColour;
};

// A standing person in an outfit, in the box (x, y, width, width * 4 / 3).
void figure(cairo_t* cr, const Person& person, const Outfit& outfit, double x, double y,
            double width);

// Pictograms in white-on-colour style, in the square (x, y, side).
void storefront(cairo_t* cr, const Rgb& colour, double x, double y, double side);
void megaphone(cairo_t* cr, const Rgb& colour, double x, double y, double side);
void heartOnHanger(cairo_t* cr, const Rgb& colour, double x, double y, double side);
// An abstract brand mark: one of a few emblems by `variant`, in `colour`.
void emblem(cairo_t* cr, int variant, const Rgb& colour, double x, double y, double side);

// Reads 0xRRGGBB and ignores the top byte. 0xD9A441 gives 217, 164 and 65 out of 255, about 0.85,
// 0.64 and 0.25.
Rgb Rgb::hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// Moves each channel the same share of the way to 1 or to 0, so the result stays in range. A
// channel of 0.2 becomes 0.6 with amount 0.5 and 0.1 with amount -0.5. Amounts beyond 1 either way
// are clamped and give plain white or black.
Rgb Rgb::lighter(double amount) const {
    const double target = amount >= 0 ? 1.0 : 0.0;
    const double t = std::clamp(std::fabs(amount), 0.0, 1.0);
    return {r + (target - r) * t, g + (target - g) * t, b + (target - b) * t};
}

Rgb Rgb::mix(const Rgb& other, double t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t};
}

// Weighs green most and blue least, as the eye does. The weights add up to 1, so black gives 0 and
// white gives 1, and thresholds elsewhere can be read on that scale.
double Rgb::luminance() const {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Navy 0x2B3D5E has a luminance of about 0.23 and gets a lighter line; grey 0x9A9EA4 has about
// 0.62 and gets a darker one.
Rgb Rgb::edge() const {
    return luminance() > 0.35 ? lighter(-0.38) : lighter(0.3);
}

namespace {

// A point in the units current when it is used, mostly the 100-unit grid, with y growing
// downwards.
struct Point {
    double x, y;
};

const Rgb kWhite{1, 1, 1};
const Rgb kSole = Rgb::hex(0xF4F1EA);
const Rgb kLinen = Rgb::hex(0xF7F5F0);
const Rgb kStitch = Rgb::hex(0xD9A441);
constexpr double kOutline = 1.1;

// The drawing's own grid of 100 units across the square (x, y, side), undone when it goes.
class Grid {
public:
    // The move must come before the scaling, or x and y would be read in grid units. With side 200
    // the scale is 2, so grid point (50, 50) lands at (x + 100, y + 100). It builds on the
    // transform already set, which lets figure() mirror a whole shoe. Keep the object in a named
    // variable: a temporary would restore the context at once.
    Grid(cairo_t* cr, double x, double y, double side) : cr_(cr) {
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, side / 100, side / 100);
        // Round joins and caps hold for the strokes made inside the grid, and the restore takes
        // them back with the transform, source, dash and fill rule.
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    }
    // Being in the destructor, this also runs on the many returns inside garment().
    ~Grid() { cairo_restore(cr_); }
    // A copy would restore the context a second time and unbalance the caller's saves.
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

private:
    cairo_t* cr_;
};

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Adds a closed outline to the current path without painting it, so several polygons can be filled
// by one call and then share one gradient and outline.
void polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first) {
            cairo_move_to(cr, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
    cairo_close_path(cr);
}

// Adds an open line and leaves the current point at its last point, from where the garment bodies
// go on with a curve. Its first point opens a new sub-path, so lines queued one after another are
// not joined and can be stroked together.
void polyline(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first) {
            cairo_move_to(cr, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
}

// Draws a unit circle under a stretched transform. The transform is restored before anyone
// strokes, so line widths are not stretched; the path itself survives the restore, as cairo does
// not save paths. Both radii must be other than zero, since a zero scale puts the context into an
// error state.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without this, cairo would draw a line from the current point to the start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, or opposite corners would overlap: a 3 by 6 box
    // asked for radius 4 gets 1.5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right, and cairo joins each arc to the next with a
    // straight line, which makes the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the current path with the colour, a little lighter at the top and darker at the
// bottom as if lit from above, and outlines it.
void fillCloth(cairo_t* cr, const Rgb& c) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The box round the path sets where the gradient starts and ends, so a small cuff shades from
    // light to dark as fully as a whole coat. The path must be complete by now, and polygons
    // queued together are shaded as one piece.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    // The gradient leans: it ends 30% of the way across the bottom. For a body from x 28 to 72
    // that is x 41.2.
    cairo_pattern_t* light = cairo_pattern_create_linear(x1, y1, x2 * 0.3 + x1 * 0.7, y2);
    const Rgb top = c.lighter(0.1);
    const Rgb bottom = c.lighter(-0.12);
    cairo_pattern_add_color_stop_rgb(light, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(light, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, light);
    // Keeps the path for the outline below. The pattern can be destroyed right after, because the
    // context holds its own reference to it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
    setColour(cr, c.edge());
    cairo_set_line_width(cr, kOutline);
    cairo_stroke(cr);
}

// For parts without shading or an outline. It uses up the path, so whatever was queued before goes
// into the same fill.
void fillFlat(cairo_t* cr, const Rgb& c) {
    setColour(cr, c);
    cairo_fill(cr);
}

// Strokes every line queued since the last fill or stroke in one colour and width. Lines that need
// another style must wait until after this call.
void strokeLine(cairo_t* cr, const Rgb& c, double width, double alpha = 1) {
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Dash lengths are in grid units. The round caps add the line's width to each dash, so at width
// 0.8 a dash shows about 3.0 long with gaps of 0.8.
void dashedLine(cairo_t* cr, const Rgb& c, double width) {
    const double dash[] = {2.2, 1.6};
    cairo_set_dash(cr, dash, 2, 0);
    strokeLine(cr, c, width);
    // Back to solid lines, or the later strokes of the same garment would be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A flat dot with no outline, used for eyes and hands as well as buttons. It fills the current
// path, so lines waiting to be stroked must be stroked before it.
void button(cairo_t* cr, double x, double y, double r, const Rgb& c) {
    ellipse(cr, x, y, r, r);
    fillFlat(cr, c);
}

// ---- Tops. Each body hangs from the neck (about y 10) to the hem (about y 90).

void shortSleeveBody(cairo_t* cr) {
    cairo_move_to(cr, 38, 12);
    // Runs from the left of the neck down the left sleeve, along the hem and up the right side, so
    // the path ends at the right of the neck, where the neckline curve takes over.
    polyline(cr, {{38, 12},
                  {24, 16},
                  {8, 34},
                  {19, 45},
                  {28, 37},
                  {28, 90},
                  {72, 90},
                  {72, 37},
                  {81, 45},
                  {92, 34},
                  {76, 16},
                  {62, 12}});
    // The curve's middle goes three quarters of the way to its control points: from y 12 towards
    // 22 it reaches 19.5. tee() strokes a second curve towards 26, which reaches 22.5, and the
    // strip between them reads as a collar.
    cairo_curve_to(cr, 58, 22, 42, 22, 38, 12);
    cairo_close_path(cr);
}

// The path of a body with long sleeves, left for the caller to fill. `hem` moves just the lower
// edge; the sleeves end at y 78 to 81 whatever its value. `neckDepth` pulls the neckline down by
// three quarters of itself, so 8 gives a lowest point of y 17.
void longSleeveBody(cairo_t* cr, double hem, double neckDepth) {
    cairo_move_to(cr, 39, 11);
    polyline(cr, {{39, 11},
                  {24, 15},
                  {15, 34},
                  {9, 78},
                  {19, 81},
                  {25, 47},
                  {29, 40},
                  {28, hem},
                  {72, hem},
                  {71, 40},
                  {75, 47},
                  {81, 81},
                  {91, 78},
                  {85, 34},
                  {76, 15},
                  {61, 11}});
    cairo_curve_to(cr, 57, 11 + neckDepth, 43, 11 + neckDepth, 39, 11);
    cairo_close_path(cr);
}

// The marks are fixed to the sleeves of longSleeveBody() and longCoat(), which share their sleeve
// coordinates. Move the sleeves and these must move too.
void cuffs(cairo_t* cr, const Rgb& line) {
    polyline(cr, {{10, 72}, {20, 75}});
    polyline(cr, {{90, 72}, {80, 75}});
    strokeLine(cr, line, 0.9);
}

void tee(cairo_t* cr, const Rgb& c) {
    shortSleeveBody(cr);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    cairo_move_to(cr, 62, 12);
    cairo_curve_to(cr, 58, 26, 42, 26, 38, 12);
    strokeLine(cr, line, 1.2);
    polyline(cr, {{11, 37}, {20, 46}});
    polyline(cr, {{89, 37}, {80, 46}});
    strokeLine(cr, line, 0.8);
}

// Builds on a finished tee: the two collar flaps are laid over its round neck, and the buttons
// come after the placket so that they lie inside it.
void polo(cairo_t* cr, const Rgb& c) {
    tee(cr, c);
    const Rgb line = c.edge();
    polygon(cr, {{38, 12}, {50, 22}, {42, 25}, {34, 15}});
    polygon(cr, {{62, 12}, {50, 22}, {58, 25}, {66, 15}});
    fillCloth(cr, c.lighter(0.06));
    roundedRect(cr, 47, 21, 6, 16, 1.5);
    strokeLine(cr, line, 0.8);
    button(cr, 50, 27, 1.1, line);
    button(cr, 50, 33, 1.1, line);
}

// The collar comes after the front line, because the line starts at y 19 and the collar's points
// must cover its top. The buttons sit at x 52.5, just beside the line at x 50.
void shirt(cairo_t* cr, const Rgb& c) {
    longSleeveBody(cr, 92, 8);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    polyline(cr, {{50, 19}, {50, 92}});
    strokeLine(cr, line, 0.9);
    for (double y : {29.0, 43.0, 57.0, 71.0, 85.0}) button(cr, 52.5, y, 1.2, line);
    roundedRect(cr, 32, 38, 12, 13, 1.5);
    strokeLine(cr, line, 0.8);
    polygon(cr, {{39, 11}, {50, 20}, {43, 26}, {35, 15}});
    polygon(cr, {{61, 11}, {50, 20}, {57, 26}, {65, 15}});
    fillCloth(cr, c.lighter(0.05));
    cuffs(cr, line);
}

// The hood is an ellipse from y 3 to 23 drawn before the body, so the body hides its lower part
// and leaves the rest standing behind the neck. The cords are linen whatever the cloth's colour.
void hoodie(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    ellipse(cr, 50, 13, 17, 10);
    fillCloth(cr, c.lighter(-0.15));
    longSleeveBody(cr, 90, 10);
    fillCloth(cr, c);
    polygon(cr, {{33, 60}, {67, 60}, {71, 80}, {29, 80}});
    fillCloth(cr, c.lighter(-0.05));
    polyline(cr, {{45, 20}, {44, 36}});
    polyline(cr, {{55, 20}, {56, 36}});
    strokeLine(cr, kLinen, 1.1);
    polyline(cr, {{29, 84}, {71, 84}});
    strokeLine(cr, line, 0.8);
    cuffs(cr, line);
}

void sweater(cairo_t* cr, const Rgb& c) {
    longSleeveBody(cr, 90, 9);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    cairo_move_to(cr, 61, 11);
    cairo_curve_to(cr, 57, 24, 43, 24, 39, 11);
    strokeLine(cr, line, 1.4);
    // Ribbing at the hem and the cuffs, and a band across the chest.
    for (double x = 31; x < 70; x += 3) {
        polyline(cr, {{x, 84}, {x, 90}});
    }
    polyline(cr, {{28, 83.5}, {72, 83.5}});
    strokeLine(cr, line, 0.6);
    polygon(cr, {{28, 42}, {72, 42}, {72, 50}, {28, 50}});
    fillFlat(cr, c.lighter(0.28));
    cuffs(cr, line);
}

void jacket(cairo_t* cr, const Rgb& c) {
    longSleeveBody(cr, 88, 3);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    // A standing collar from y 5 to 13 that hides the neckline, which is why the body is asked for
    // a neck depth of just 3.
    polygon(cr, {{38, 5}, {62, 5}, {62, 13}, {38, 13}});
    fillCloth(cr, c.lighter(-0.08));
    polyline(cr, {{50, 5}, {50, 88}});
    strokeLine(cr, line, 1.1);
    roundedRect(cr, 48.5, 14, 3, 6, 1);
    fillFlat(cr, Rgb::hex(0xB8B8B8));
    polyline(cr, {{33, 62}, {41, 56}});
    polyline(cr, {{67, 62}, {59, 56}});
    strokeLine(cr, line, 1.1);
    // The waistband comes after the zip and covers its last six units.
    polygon(cr, {{28, 82}, {72, 82}, {72, 88}, {28, 88}});
    fillCloth(cr, c.lighter(-0.1));
    cuffs(cr, line);
}

// Both lapels meet at (50, bottom), so `bottom` decides how far the front stands open. What shows
// between them must be drawn first, and a front line below them should start at the same y.
void lapels(cairo_t* cr, const Rgb& c, double bottom) {
    polygon(cr, {{39, 11}, {33, 24}, {40, 27}, {50, bottom}, {44, 30}});
    polygon(cr, {{61, 11}, {67, 24}, {60, 27}, {50, bottom}, {56, 30}});
    fillCloth(cr, c.lighter(-0.06));
}

void suit(cairo_t* cr, const Rgb& c) {
    longSleeveBody(cr, 90, 2);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    // The shirt triangle ends at y 48, the same value lapels() gets below, so the lapels frame it.
    // Change one and the other has to follow. The tie lies between the two layers.
    polygon(cr, {{40, 11}, {60, 11}, {50, 48}});
    fillFlat(cr, kWhite);
    polygon(cr, {{48, 14}, {52, 14}, {53.5, 36}, {50, 42}, {46.5, 36}});
    fillFlat(cr, Rgb::hex(0x8C2F39));
    lapels(cr, c, 48);
    button(cr, 51, 58, 1.5, line);
    button(cr, 51, 70, 1.5, line);
    // The pocket square comes before the pocket's line at y 37, so it appears to stick out of the
    // pocket.
    polygon(cr, {{31, 36}, {39, 36}, {37, 32}});
    fillFlat(cr, kWhite);
    polyline(cr, {{31, 37}, {40, 37}});
    polyline(cr, {{33, 70}, {43, 70}});
    polyline(cr, {{57, 70}, {67, 70}});
    strokeLine(cr, line, 0.9);
    cuffs(cr, line);
}

// Has the shoulders and sleeves of longSleeveBody(), but widens from x 29 to 71 at y 40 to x 25 to
// 75 at y 96. Unlike the two body functions above, it also fills its path, so callers go straight
// on to the details.
void longCoat(cairo_t* cr, const Rgb& c) {
    cairo_move_to(cr, 39, 11);
    polyline(cr, {{39, 11},
                  {24, 15},
                  {15, 34},
                  {9, 78},
                  {19, 81},
                  {25, 47},
                  {29, 40},
                  {25, 96},
                  {75, 96},
                  {71, 40},
                  {75, 47},
                  {81, 81},
                  {91, 78},
                  {85, 34},
                  {76, 15},
                  {61, 11}});
    cairo_curve_to(cr, 57, 13, 43, 13, 39, 11);
    cairo_close_path(cr);
    fillCloth(cr, c);
}

void trench(cairo_t* cr, const Rgb& c) {
    longCoat(cr, c);
    const Rgb line = c.edge();
    lapels(cr, c, 40);
    polyline(cr, {{50, 40}, {50, 96}});
    strokeLine(cr, line, 0.9);
    // Two columns of buttons, each 6 units from the middle. The belt from y 52 to 57 passes
    // between the first row at 46 and the second at 62, so it covers none of them.
    for (double y : {46.0, 62.0, 78.0}) {
        button(cr, 44, y, 1.4, line);
        button(cr, 56, y, 1.4, line);
    }
    polygon(cr, {{27, 52}, {73, 52}, {73, 57}, {27, 57}});
    fillCloth(cr, c.lighter(-0.1));
    roundedRect(cr, 46, 51, 8, 7, 1);
    strokeLine(cr, line, 1);
    cuffs(cr, line);
}

void coat(cairo_t* cr, const Rgb& c) {
    longCoat(cr, c);
    const Rgb line = c.edge();
    lapels(cr, c, 36);
    polyline(cr, {{52, 36}, {52, 96}});
    strokeLine(cr, line, 0.9);
    for (double y : {44.0, 58.0, 72.0}) button(cr, 55, y, 1.6, line);
    polyline(cr, {{32, 70}, {42, 68}});
    polyline(cr, {{68, 70}, {60, 68}});
    strokeLine(cr, line, 1);
    cuffs(cr, line);
}

void down(cairo_t* cr, const Rgb& c) {
    longSleeveBody(cr, 86, 1);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    roundedRect(cr, 37, 3, 26, 11, 4);
    fillCloth(cr, c.lighter(-0.06));
    // Quilting seams across the body. They stay in the path together with the sleeve seams below,
    // and one stroke draws both sets.
    for (double y : {26.0, 40.0, 54.0, 68.0, 80.0}) {
        cairo_move_to(cr, 29, y);
        cairo_curve_to(cr, 40, y + 3, 60, y + 3, 71, y);
    }
    // The sleeves slant outwards, so the outer end of each seam moves with y: on the left x is 18,
    // then 16.08 at y 48 and 14.16 at y 64, with the right side as its mirror image.
    for (double y : {32.0, 48.0, 64.0}) {
        polyline(cr, {{18 - (y - 32) * 0.12, y}, {27, y + 1}});
        polyline(cr, {{82 + (y - 32) * 0.12, y}, {73, y + 1}});
    }
    strokeLine(cr, line, 0.9);
    polyline(cr, {{50, 14}, {50, 86}});
    strokeLine(cr, line, 1.1);
}

// ---- Bottoms: a waistband at y 8 to 15, legs to the hem.

void trouserShape(cairo_t* cr, double hemY, double outerHem, double innerHem, double crotchY) {
    // Both legs as one outline, left in the path. The hem values are distances from the middle
    // line at x 50: jeans pass 24 and 3, which puts the legs at x 26 to 47 and 53 to 74. `crotchY`
    // is where the inner seams meet.
    polygon(cr, {{28, 14},
                 {72, 14},
                 {50 + outerHem, hemY},
                 {50 + innerHem, hemY},
                 {50, crotchY},
                 {50 - innerHem, hemY},
                 {50 - outerHem, hemY}});
}

// Draw it after the legs, whose top edge at y 14 it hides by reaching down to 15.
void waistband(cairo_t* cr, const Rgb& c, const Rgb& line) {
    polygon(cr, {{28, 8}, {72, 8}, {72, 15}, {28, 15}});
    fillCloth(cr, c);
    // The belt loops stand half a unit over the band at both edges, so they look sewn on top of
    // it.
    for (double x : {33.0, 45.0, 55.0, 67.0}) {
        polyline(cr, {{x, 7.5}, {x, 15.5}});
    }
    strokeLine(cr, line, 1.2);
}

// The legs and the waistband of a pair of trousers; the colour of their seams.
Rgb trouserBase(cairo_t* cr, const Rgb& c, double hemY, double outerHem, double innerHem) {
    trouserShape(cr, hemY, outerHem, innerHem, 36);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    waistband(cr, c, line);
    return line;
}

void jeans(cairo_t* cr, const Rgb& c) {
    trouserBase(cr, c, 94, 24, 3);
    // The fly, then the two front pockets. Each starts with its own move, so they stay separate
    // lines and share one dashed stroke.
    cairo_move_to(cr, 50, 15);
    cairo_line_to(cr, 50, 30);
    cairo_curve_to(cr, 50, 34, 46, 34, 45, 30);
    cairo_move_to(cr, 30, 15);
    cairo_curve_to(cr, 33, 24, 38, 25, 42, 15);
    cairo_move_to(cr, 70, 15);
    cairo_curve_to(cr, 67, 24, 62, 25, 58, 15);
    dashedLine(cr, kStitch, 0.8);
    polyline(cr, {{27, 90}, {47, 90}});
    polyline(cr, {{53, 90}, {73, 90}});
    dashedLine(cr, kStitch, 0.8);
}

void chinos(cairo_t* cr, const Rgb& c) {
    const Rgb line = trouserBase(cr, c, 94, 22, 4);
    polyline(cr, {{31, 15}, {36, 26}});
    polyline(cr, {{69, 15}, {64, 26}});
    polyline(cr, {{50, 15}, {50, 32}});
    polyline(cr, {{39, 40}, {38, 92}});
    polyline(cr, {{61, 40}, {62, 92}});
    strokeLine(cr, line, 0.8);
}

// The narrowest hem of the long trousers that use trouserBase(): 15 units a leg, against 18 for
// chinos and 21 for jeans. The two long lines are the creases.
void trousers(cairo_t* cr, const Rgb& c) {
    const Rgb line = trouserBase(cr, c, 95, 19, 4);
    polyline(cr, {{50, 15}, {50, 32}});
    polyline(cr, {{40, 18}, {39.5, 94}});
    polyline(cr, {{60, 18}, {60.5, 94}});
    strokeLine(cr, line, 0.7);
}

void joggers(cairo_t* cr, const Rgb& c) {
    // Does without trouserBase(), because its waistband would add belt loops; here the band is
    // plain and darker, with cords hanging from it. The ankle cuffs start at y 88, where the legs
    // end.
    trouserShape(cr, 88, 17, 5, 38);
    fillCloth(cr, c);
    polygon(cr, {{28, 8}, {72, 8}, {72, 15}, {28, 15}});
    fillCloth(cr, c.lighter(-0.1));
    polygon(cr, {{33, 88}, {46, 88}, {46, 95}, {33, 95}});
    polygon(cr, {{54, 88}, {67, 88}, {67, 95}, {54, 95}});
    fillCloth(cr, c.lighter(-0.1));
    polyline(cr, {{47, 15}, {45, 26}});
    polyline(cr, {{53, 15}, {55, 26}});
    strokeLine(cr, kLinen, 1);
    polyline(cr, {{28.5, 22}, {33.5, 87}});
    polyline(cr, {{71.5, 22}, {66.5, 87}});
    strokeLine(cr, kWhite, 1.4, 0.7);
}

void shorts(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    // The inner corners at y 60 lie lower than the outer ones at 58, so each hem slopes, and the
    // hem lines further down follow that slope.
    polygon(cr, {{28, 14}, {72, 14}, {77, 58}, {53, 60}, {50, 40}, {47, 60}, {23, 58}});
    fillCloth(cr, c);
    waistband(cr, c, line);
    polyline(cr, {{50, 15}, {50, 32}});
    polyline(cr, {{31, 15}, {36, 26}});
    polyline(cr, {{69, 15}, {64, 26}});
    polyline(cr, {{24, 53}, {47.5, 55}});
    polyline(cr, {{76, 53}, {52.5, 55}});
    strokeLine(cr, line, 0.8);
}

void dress(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    cairo_move_to(cr, 40, 12);
    polyline(cr, {{40, 12},
                  {33, 14},
                  {31, 24},
                  {34, 42},
                  {20, 92},
                  {80, 92},
                  {66, 42},
                  {69, 24},
                  {67, 14},
                  {60, 12}});
    cairo_curve_to(cr, 56, 22, 44, 22, 40, 12);
    cairo_close_path(cr);
    fillCloth(cr, c);
    polyline(cr, {{34, 42}, {66, 42}});
    strokeLine(cr, line, 1.2);
    // The folds fan out to match the widening skirt: the one at x 38 ends at 32, the middle one
    // stays at 50, and the one at 62 ends at 68.
    for (double x : {38.0, 50.0, 62.0}) {
        polyline(cr, {{x, 46}, {x + (x - 50) * 0.5, 90}});
    }
    strokeLine(cr, line, 0.6, 0.6);
}

void skirt(cairo_t* cr, const Rgb& c) {
    polygon(cr, {{32, 14}, {68, 14}, {82, 78}, {18, 78}});
    fillCloth(cr, c);
    polygon(cr, {{32, 8}, {68, 8}, {68, 15}, {32, 15}});
    fillCloth(cr, c.lighter(-0.1));
}

// ---- Shoes, seen from the side, toe to the right, on a floor at y 82.

void sole(cairo_t* cr, double top, double heelX, double toeX, const Rgb& c) {
    // Fills a sole from `top` down to the floor at y 82. figure() and extentOf() repeat that 82 to
    // stand shoes on the ground, so it cannot be changed here alone. Call it after the upper,
    // whose lower edge it covers.
    cairo_move_to(cr, heelX + 4, top);
    cairo_line_to(cr, toeX - 8, top);
    cairo_curve_to(cr, toeX, top, toeX + 2, 82, toeX - 6, 82);
    cairo_line_to(cr, heelX + 2, 82);
    cairo_curve_to(cr, heelX - 2, 82, heelX - 1, top, heelX + 4, top);
    cairo_close_path(cr);
    fillCloth(cr, c);
}

void laces(cairo_t* cr, double x0, double y0, double x1, double y1, int count, const Rgb& c) {
    for (int i = 0; i < count; ++i) {
        // Spreads the laces evenly with one at each end: four from x 48 to 64 lie at 48, 53.3,
        // 58.7 and 64. A single lace would divide by zero, so it is put at the start; a count of
        // zero draws nothing.
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        const double x = x0 + (x1 - x0) * t;
        const double y = y0 + (y1 - y0) * t;
        polyline(cr, {{x - 3, y - 2}, {x + 3, y + 2}});
    }
    strokeLine(cr, c, 1.1);
}

void sneakers(cairo_t* cr, const Rgb& c) {
    cairo_move_to(cr, 12, 72);
    cairo_curve_to(cr, 10, 58, 12, 46, 18, 42);
    cairo_line_to(cr, 32, 40);
    cairo_curve_to(cr, 36, 46, 42, 47, 46, 44);
    cairo_line_to(cr, 54, 38);
    cairo_line_to(cr, 58, 44);
    cairo_curve_to(cr, 70, 54, 86, 58, 90, 66);
    cairo_line_to(cr, 92, 72);
    cairo_close_path(cr);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    cairo_move_to(cr, 24, 66);
    cairo_curve_to(cr, 40, 62, 56, 60, 72, 62);
    // A white stripe would vanish on a light shoe, so above a luminance of 0.6 it turns blue, and
    // the laces change from linen to the edge colour for the same reason.
    strokeLine(cr, c.luminance() > 0.6 ? Rgb::hex(0x7AA6D8) : kWhite, 2.2);
    laces(cr, 48, 47, 64, 55, 4, c.luminance() > 0.6 ? line : kLinen);
    sole(cr, 70, 10, 94, kSole);
    polyline(cr, {{12, 76}, {92, 76}});
    strokeLine(cr, Rgb::hex(0xC9C3B8), 0.8);
}

void oxfords(cairo_t* cr, const Rgb& c) {
    cairo_move_to(cr, 14, 74);
    cairo_curve_to(cr, 12, 62, 14, 54, 20, 52);
    cairo_line_to(cr, 38, 50);
    cairo_curve_to(cr, 46, 54, 52, 52, 56, 50);
    cairo_curve_to(cr, 72, 56, 88, 60, 92, 70);
    cairo_line_to(cr, 92, 74);
    cairo_close_path(cr);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    laces(cr, 44, 52, 54, 55, 3, line);
    cairo_move_to(cr, 22, 66);
    cairo_curve_to(cr, 40, 58, 60, 56, 78, 60);
    strokeLine(cr, line, 0.8);
    ellipse(cr, 74, 64, 7, 2);
    // A highlight on the toe: 70% white and 30% of the shoe's own colour, so that it tints with
    // the leather.
    fillFlat(cr, kWhite.mix(c, 0.3));
    sole(cr, 74, 12, 94, c.lighter(-0.45));
    // The heel block goes over the sole and is a little darker, which sets it apart from the rest
    // of the sole.
    polygon(cr, {{14, 74}, {26, 74}, {26, 82}, {14, 82}});
    fillFlat(cr, c.lighter(-0.5));
}

void canvas(cairo_t* cr, const Rgb& c) {
    cairo_move_to(cr, 12, 72);
    cairo_curve_to(cr, 11, 60, 14, 52, 20, 50);
    cairo_line_to(cr, 36, 48);
    cairo_curve_to(cr, 42, 52, 48, 52, 52, 48);
    cairo_curve_to(cr, 66, 52, 84, 56, 90, 66);
    cairo_line_to(cr, 92, 72);
    cairo_close_path(cr);
    fillCloth(cr, c);
    laces(cr, 46, 50, 60, 55, 3, kWhite);
    sole(cr, 69, 10, 94, kWhite);
    // The rubber toe cap is drawn after the sole and overlaps it, so the two white parts join at
    // the front. The dark line along the sole then comes over both.
    cairo_move_to(cr, 74, 69);
    cairo_curve_to(cr, 82, 62, 92, 64, 93, 72);
    cairo_close_path(cr);
    fillCloth(cr, kWhite);
    polyline(cr, {{12, 76}, {86, 76}});
    strokeLine(cr, Rgb::hex(0x2F3A56), 1);
}

void boots(cairo_t* cr, const Rgb& c) {
    cairo_move_to(cr, 16, 72);
    cairo_line_to(cr, 18, 18);
    cairo_line_to(cr, 44, 18);
    cairo_line_to(cr, 46, 48);
    cairo_curve_to(cr, 66, 54, 86, 58, 90, 66);
    cairo_line_to(cr, 92, 72);
    cairo_close_path(cr);
    fillCloth(cr, c);
    const Rgb line = c.edge();
    laces(cr, 44, 24, 47, 46, 5, line);
    // The cuff is drawn after the laces because the top lace, centred on y 24, reaches up to 22
    // and would otherwise stick out over it.
    polygon(cr, {{18, 18}, {44, 18}, {44, 24}, {18, 24}});
    fillCloth(cr, c.lighter(-0.12));
    sole(cr, 72, 14, 94, Rgb::hex(0x4A3A2C));
}

// ---- Accessories.

void cap(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    // The peak comes first, so that the crown drawn next covers its inner end and the peak seems
    // to come out from under it.
    cairo_move_to(cr, 58, 62);
    cairo_curve_to(cr, 74, 60, 92, 62, 94, 68);
    cairo_curve_to(cr, 90, 72, 70, 72, 56, 70);
    cairo_close_path(cr);
    fillCloth(cr, c.lighter(-0.12));
    cairo_move_to(cr, 12, 66);
    cairo_curve_to(cr, 12, 34, 34, 24, 46, 24);
    cairo_curve_to(cr, 60, 24, 70, 40, 70, 66);
    cairo_curve_to(cr, 50, 70, 30, 70, 12, 66);
    cairo_close_path(cr);
    fillCloth(cr, c);
    // Two panel seams that start near the top button and are queued for one stroke. The button is
    // drawn afterwards, over the place where they meet.
    cairo_move_to(cr, 44, 25);
    cairo_curve_to(cr, 36, 40, 34, 54, 36, 68);
    cairo_move_to(cr, 46, 25);
    cairo_curve_to(cr, 56, 40, 60, 54, 60, 67);
    strokeLine(cr, line, 0.8);
    ellipse(cr, 45, 24, 3, 1.8);
    fillFlat(cr, line);
    cairo_move_to(cr, 13, 62);
    cairo_curve_to(cr, 30, 66, 50, 66, 69, 62);
    dashedLine(cr, line, 0.7);
}

void scarf(cairo_t* cr, const Rgb& c) {
    // Stripes go darker on a light scarf and lighter on a dark one, so they show on each of the
    // colours.
    const Rgb stripe = c.luminance() > 0.5 ? c.lighter(-0.3) : c.lighter(0.35);
    // The loop round the neck, then the two ends hanging over it.
    cairo_move_to(cr, 22, 30);
    cairo_curve_to(cr, 22, 12, 78, 12, 78, 30);
    cairo_curve_to(cr, 78, 42, 22, 42, 22, 30);
    cairo_close_path(cr);
    cairo_move_to(cr, 34, 28);
    cairo_curve_to(cr, 34, 34, 66, 34, 66, 28);
    cairo_curve_to(cr, 66, 22, 34, 22, 34, 28);
    cairo_close_path(cr);
    // Under this rule the inner outline becomes a hole, whichever way the two outlines run. It has
    // to go back to the winding rule before the hanging ends are drawn, since it would stay in
    // force for them too.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillCloth(cr, c);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    polygon(cr, {{40, 34}, {54, 36}, {48, 84}, {34, 82}});
    fillCloth(cr, c.lighter(-0.05));
    polygon(cr, {{52, 34}, {64, 32}, {68, 88}, {55, 88}});
    fillCloth(cr, c);
    // t runs down each hanging end, and both edges are followed separately so that the stripes
    // tilt with the cloth. On the left end, t 0.55 gives a stripe from (36.7, 60.4) to (50.7,
    // 62.4).
    for (double t : {0.55, 0.7}) {
        polyline(cr, {{40 + (34 - 40) * t, 34 + (82 - 34) * t},
                      {54 + (48 - 54) * t, 36 + (84 - 36) * t}});
        polyline(cr, {{52 + (55 - 52) * t, 34 + (88 - 34) * t},
                      {64 + (68 - 64) * t, 32 + (88 - 32) * t}});
    }
    strokeLine(cr, stripe, 2.4);
    // The fringes lean slightly outwards. They are stroked last and in the scarf's own colour,
    // separately from the stripes.
    for (double x = 56; x <= 67; x += 2.2) polyline(cr, {{x, 88}, {x + 0.4, 94}});
    for (double x = 35; x <= 47; x += 2.2) polyline(cr, {{x, 83}, {x - 0.6, 89}});
    strokeLine(cr, c, 0.9);
}

void belt(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    cairo_move_to(cr, 30, 46);
    cairo_line_to(cr, 90, 46);
    cairo_curve_to(cr, 96, 46, 96, 56, 90, 56);
    cairo_line_to(cr, 30, 56);
    cairo_close_path(cr);
    fillCloth(cr, c);
    for (double x : {66.0, 72.0, 78.0, 84.0}) {
        ellipse(cr, x, 51, 1.2, 1.2);
    }
    fillFlat(cr, line);
    polyline(cr, {{30, 48}, {89, 48}});
    polyline(cr, {{30, 54}, {89, 54}});
    dashedLine(cr, line, 0.5);
    // The buckle is drawn over the strap, whose left end at x 30 it hides by reaching to x 32.
    roundedRect(cr, 8, 40, 24, 22, 4);
    roundedRect(cr, 12, 44, 16, 14, 2);
    // The two rectangles run the same way round, so the winding rule would fill the middle as
    // well; even-odd leaves the frame open, with the strap's end showing through.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillCloth(cr, Rgb::hex(0xC8C8C8));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    polyline(cr, {{20, 45}, {34, 51}});
    strokeLine(cr, Rgb::hex(0x9A9A9A), 1.8);
}

void backpack(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    // The handle is stroked before the bag, which then covers both its ends at y 20.
    cairo_move_to(cr, 38, 20);
    cairo_curve_to(cr, 38, 8, 62, 8, 62, 20);
    strokeLine(cr, c.lighter(-0.2), 3);
    roundedRect(cr, 22, 18, 56, 74, 14);
    fillCloth(cr, c);
    roundedRect(cr, 30, 54, 40, 30, 7);
    fillCloth(cr, c.lighter(-0.08));
    // The upper zip is a curve and the pocket's zip a straight line; polyline() starts a new
    // sub-path, so one dashed stroke draws both without linking them.
    cairo_move_to(cr, 25, 34);
    cairo_curve_to(cr, 36, 26, 64, 26, 75, 34);
    polyline(cr, {{34, 62}, {66, 62}});
    dashedLine(cr, line, 0.8);
    roundedRect(cr, 58, 59, 3, 6, 1);
    roundedRect(cr, 62, 31, 3, 6, 1);
    fillFlat(cr, Rgb::hex(0xBBBBBB));
}

void watch(cairo_t* cr, const Rgb& c) {
    const Rgb line = c.edge();
    // One strap from top to bottom, with the case and the face laid over its middle.
    roundedRect(cr, 41, 4, 18, 92, 5);
    fillCloth(cr, c);
    for (double y : {14.0, 22.0, 78.0, 86.0}) polyline(cr, {{42, y}, {58, y}});
    strokeLine(cr, line, 0.7);
    ellipse(cr, 50, 50, 21, 21);
    fillCloth(cr, Rgb::hex(0xB9BDC4));
    ellipse(cr, 50, 50, 17, 17);
    // The face contrasts with the strap, dark on a light strap and linen on a dark one, and the
    // hands take the other of the two colours so that they stay readable.
    fillFlat(cr, c.luminance() > 0.5 ? Rgb::hex(0x20242C) : kLinen);
    const Rgb hands = c.luminance() > 0.5 ? kLinen : Rgb::hex(0x20242C);
    // Twelve marks 30 degrees apart, between radius 14 and 16, which keeps them inside the face's
    // radius of 17.
    for (int h = 0; h < 12; ++h) {
        const double a = h * M_PI / 6;
        polyline(cr, {{50 + 14 * std::cos(a), 50 + 14 * std::sin(a)},
                      {50 + 16 * std::cos(a), 50 + 16 * std::sin(a)}});
    }
    strokeLine(cr, hands, 1);
    polyline(cr, {{50, 50}, {50, 39}});
    polyline(cr, {{50, 50}, {58, 54}});
    strokeLine(cr, hands, 1.6);
    roundedRect(cr, 70, 47, 4, 6, 1);
    fillFlat(cr, Rgb::hex(0xB9BDC4));
}

// ---- People.

void hairBack(cairo_t* cr, const Person& p) {
    // The part of a woman's hair that hangs behind the neck. Callers draw it before the neck and
    // the head. For a man nothing is drawn.
    if (!p.woman) return;
    cairo_move_to(cr, 30, 40);
    // Style 0 falls to y 90 and the other to y 68. Both branches end at (70, 40), so the curve
    // over the crown below closes either shape.
    if (p.hairStyle == 0) {
        cairo_curve_to(cr, 24, 64, 24, 84, 30, 90);
        cairo_line_to(cr, 70, 90);
        cairo_curve_to(cr, 76, 84, 76, 64, 70, 40);
    } else {
        cairo_curve_to(cr, 28, 56, 28, 64, 32, 68);
        cairo_line_to(cr, 68, 68);
        cairo_curve_to(cr, 72, 64, 72, 56, 70, 40);
    }
    cairo_curve_to(cr, 71, 14, 29, 14, 30, 40);
    cairo_close_path(cr);
    fillFlat(cr, p.hair);
}

// A woman has the same fringe with both styles; just a man's front hair depends on hairStyle.
// Every branch leaves one closed path for the fill at the end.
void hairFront(cairo_t* cr, const Person& p) {
    if (p.woman) {
        cairo_move_to(cr, 32, 44);
        cairo_curve_to(cr, 29, 14, 71, 12, 68, 44);
        cairo_curve_to(cr, 62, 34, 54, 30, 46, 30);
        cairo_curve_to(cr, 42, 36, 36, 40, 32, 44);
        cairo_close_path(cr);
    } else if (p.hairStyle == 0) {
        cairo_move_to(cr, 32, 42);
        cairo_curve_to(cr, 29, 12, 70, 10, 69, 40);
        cairo_curve_to(cr, 64, 32, 52, 30, 44, 32);
        cairo_curve_to(cr, 38, 34, 34, 38, 32, 42);
        cairo_close_path(cr);
    } else {
        cairo_move_to(cr, 32, 44);
        cairo_curve_to(cr, 29, 24, 38, 13, 52, 14);
        cairo_curve_to(cr, 66, 15, 71, 28, 68, 42);
        cairo_curve_to(cr, 60, 30, 48, 28, 38, 34);
        cairo_close_path(cr);
    }
    fillFlat(cr, p.hair);
}

// The eyes and the mouth have fixed colours, while the brows are a darker shade of the hair. The
// cheeks are added for a woman.
void face(cairo_t* cr, const Person& p) {
    const Rgb ink = Rgb::hex(0x3A2A24);
    button(cr, 43.5, 46, 1.9, ink);
    button(cr, 56.5, 46, 1.9, ink);
    polyline(cr, {{40.5, 41.5}, {45.5, 41}});
    polyline(cr, {{54.5, 41}, {59.5, 41.5}});
    strokeLine(cr, p.hair.lighter(-0.2), 1.1);
    cairo_move_to(cr, 46, 54);
    cairo_curve_to(cr, 48, 56.5, 52, 56.5, 54, 54);
    strokeLine(cr, Rgb::hex(0xB5524F), 1.2);
    if (p.woman) {
        ellipse(cr, 39, 51, 3, 1.8);
        ellipse(cr, 61, 51, 3, 1.8);
        fillFlat(cr, Rgb::hex(0xF29C9C));
    }
}

// The ears come first, so the face hides their inner parts, then the hair falls over the forehead
// and the features go on top. The hair paths are fitted to this face, centred on (50, 44) and 35
// by 40 units in size, so they have to be reshaped with it.
void head(cairo_t* cr, const Person& p) {
    ellipse(cr, 32, 46, 2.6, 4);
    ellipse(cr, 68, 46, 2.6, 4);
    fillFlat(cr, p.skin.lighter(-0.06));
    ellipse(cr, 50, 44, 17.5, 20);
    fillFlat(cr, p.skin);
    hairFront(cr, p);
    face(cr, p);
}

// Runs down to y 100, the edge of the square, so a portrait has no gap under it. The skin triangle
// from x 43 to 57 has the width of the neck in portrait() and makes an open collar.
void shoulders(cairo_t* cr, const Rgb& clothes, const Person& p) {
    cairo_move_to(cr, 10, 100);
    cairo_curve_to(cr, 12, 82, 26, 74, 50, 74);
    cairo_curve_to(cr, 74, 74, 88, 82, 90, 100);
    cairo_close_path(cr);
    fillCloth(cr, clothes);
    polygon(cr, {{43, 74}, {57, 74}, {50, 83}});
    fillFlat(cr, p.skin.lighter(-0.05));
}

}  // namespace

void garment(cairo_t* cr, Garment g, const Rgb& c, double x, double y, double side) {
    // Lives until the function returns, so the piece drawn in the switch is still inside the grid.
    const Grid grid(cr, x, y, side);
    // There is no default, so a compiler can warn about a garment that was left out; a value
    // without a case draws nothing.
    switch (g) {
        case Garment::Tee:
            return tee(cr, c);
        case Garment::Polo:
            return polo(cr, c);
        case Garment::Shirt:
            return shirt(cr, c);
        case Garment::Hoodie:
            return hoodie(cr, c);
        case Garment::Sweater:
            return sweater(cr, c);
        case Garment::Jacket:
            return jacket(cr, c);
        case Garment::Suit:
            return suit(cr, c);
        case Garment::Trench:
            return trench(cr, c);
        case Garment::Down:
            return down(cr, c);
        case Garment::Coat:
            return coat(cr, c);
        case Garment::Jeans:
            return jeans(cr, c);
        case Garment::Chinos:
            return chinos(cr, c);
        case Garment::Trousers:
            return trousers(cr, c);
        case Garment::Joggers:
            return joggers(cr, c);
        case Garment::Shorts:
            return shorts(cr, c);
        case Garment::Sneakers:
            return sneakers(cr, c);
        case Garment::Oxfords:
            return oxfords(cr, c);
        case Garment::Canvas:
            return canvas(cr, c);
        case Garment::Boots:
            return boots(cr, c);
        case Garment::Cap:
            return cap(cr, c);
        case Garment::Scarf:
            return scarf(cr, c);
        case Garment::Belt:
            return belt(cr, c);
        case Garment::Backpack:
            return backpack(cr, c);
        case Garment::Watch:
            return watch(cr, c);
        case Garment::Dress:
            return dress(cr, c);
        case Garment::Skirt:
            return skirt(cr, c);
    }
}

void portrait(cairo_t* cr, const Person& person, const Rgb& clothes, double x, double y,
              double side) {
    const Grid grid(cr, x, y, side);
    // From back to front: the hair behind, the neck, the shoulders over the neck's lower end, and
    // the head over its upper end.
    hairBack(cr, person);
    roundedRect(cr, 43, 56, 14, 22, 4);
    fillFlat(cr, person.skin.lighter(-0.1));
    shoulders(cr, clothes, person);
    head(cr, person);
}

void figure(cairo_t* cr, const Person& person, const Outfit& outfit, double x, double y,
            double width) {
    // The figure's grid: 75 units across, 100 down; the garments' own squares sit inside it,
    // the top's square from y 20, the head's above it.
    const double unit = width / 75;
    // Turns a place and a size in the figure's units into the caller's. At width 300 a unit is 4,
    // so a top at (14, 20) with side 47 is drawn 56 to the right and 80 down, in a square of 188.
    // It needs the caller's transform, which is why the grids below are closed by braces before it
    // is called.
    const auto at = [&](double gx, double gy, double side, Garment g, const Rgb& c) {
        garment(cr, g, c, x + gx * unit, y + gy * unit, side * unit);
    };
    const bool dressed = outfit.top == Garment::Dress;
    // Position and size belong together: 14 + 47 / 2 and 11 + 53 / 2 are both 37.5, the middle of
    // the 75 units. A new size needs a new offset, or the top shifts sideways on the body.
    const double topX = dressed ? 11 : 14;
    const double topSide = dressed ? 53 : 47;
    {
        // The head, its hair and the neck down under the collar.
        const Grid grid(cr, x + 22.5 * unit, y - 0.5 * unit, 30 * unit);
        hairBack(cr, person);
        roundedRect(cr, 44, 56, 12, 30, 4);
        fillFlat(cr, person.skin.lighter(-0.1));
        head(cr, person);
    }
    {
        // Arms under short sleeves, and the hands at the sleeves' ends.
        const Grid grid(cr, x + topX * unit, y + 20 * unit, topSide * unit);
        if (outfit.top == Garment::Tee || outfit.top == Garment::Polo || dressed) {
            // The dress has narrower shoulders than the tee and the polo, so the arms start
            // further in. They are drawn before the top, which hides their upper ends where it has
            // sleeves.
            const double shoulder = dressed ? 32 : 14;
            polyline(cr, {{shoulder, 36}, {13, 82}});
            polyline(cr, {{100 - shoulder, 36}, {87, 82}});
            strokeLine(cr, person.skin.lighter(-0.05), 7);
        }
        // Hands are drawn for every outfit, just below the ends of the long sleeves at y 78 to 81.
        button(cr, 13, 85, 4.2, person.skin);
        button(cr, 87, 85, 4.2, person.skin);
        if (dressed) {
            // A grid does not clip, so the legs may run past y 100: 136 in the dress's square is
            // 20 + 136 * 0.53, or about 92 in the figure's units. They start at y 90, behind the
            // dress's hem at 92.
            polyline(cr, {{43, 90}, {42, 136}});
            polyline(cr, {{57, 90}, {58, 136}});
            strokeLine(cr, person.skin.lighter(-0.05), 6.5);
        }
    }
    // The bottom goes under the top. Its waistband ends at 55 + 15 * 0.4 = 61, and a tee's hem
    // lies at 20 + 90 * 0.47 = 62.3, so the tee hangs over it.
    if (!dressed) at(17.5, 55, 40, outfit.bottom, outfit.bottomColour);
    at(topX, 20, topSide, outfit.top, outfit.topColour);
    // Shoes under the hems, the left one turned to the left (drawn right of the middle, then
    // mirrored over it).
    const double shoeSide = 15;
    // Puts the sole, at 82% of the shoe's square, on y 100.5: the square starts at 88.2 and the
    // sole lies 12.3 below that.
    const double shoeY = 100.5 - shoeSide * 0.82;
    cairo_save(cr);
    // Moves the middle line to x 0, flips, and moves back, so a point g in the figure's units
    // lands at 75 - g. The shoe's square from 36.5 to 51.5 ends up from 23.5 to 38.5.
    cairo_translate(cr, x + 37.5 * unit, 0);
    cairo_scale(cr, -1, 1);
    cairo_translate(cr, -(x + 37.5 * unit), 0);
    at(36.5, shoeY, shoeSide, outfit.shoes, outfit.shoeColour);
    // Without this the second shoe would be mirrored too and land on the first.
    cairo_restore(cr);
    at(36.5, shoeY, shoeSide, outfit.shoes, outfit.shoeColour);
}

void storefront(cairo_t* cr, const Rgb& colour, double x, double y, double side) {
    const Grid grid(cr, x, y, side);
    roundedRect(cr, 22, 44, 56, 36, 3);
    fillFlat(cr, kWhite);
    // The awning: five strips of 12.8 units fill x 18 to 82, tinted and white in turn. Each ends
    // in a half circle of radius 6.4, which bulges downwards because y grows downwards, and hangs
    // over the top of the white wall drawn before.
    for (int i = 0; i < 5; ++i) {
        const double left = 18 + i * 12.8;
        cairo_move_to(cr, left, 30);
        cairo_line_to(cr, left + 12.8, 30);
        cairo_line_to(cr, left + 12.8, 42);
        cairo_arc(cr, left + 6.4, 42, 6.4, 0, M_PI);
        cairo_close_path(cr);
        fillFlat(cr, i % 2 ? kWhite : colour.lighter(0.55));
    }
    roundedRect(cr, 18, 26, 64, 5, 2);
    fillFlat(cr, kWhite);
    roundedRect(cr, 30, 58, 16, 22, 2);
    fillFlat(cr, colour.lighter(-0.15));
    roundedRect(cr, 52, 56, 18, 12, 2);
    fillFlat(cr, colour.lighter(0.35));
}

// Draws in white alone and relies on the caller's ground to stand out. `colour` is taken so that
// the pictograms share a signature.
void megaphone(cairo_t* cr, const Rgb& colour, double x, double y, double side) {
    const Grid grid(cr, x, y, side);
    (void)colour;
    polygon(cr, {{26, 42}, {58, 26}, {58, 74}, {26, 58}});
    fillFlat(cr, kWhite);
    roundedRect(cr, 18, 40, 12, 20, 3);
    fillFlat(cr, kWhite);
    polygon(cr, {{30, 58}, {40, 62}, {36, 76}, {28, 74}});
    fillFlat(cr, kWhite);
    // Two sound waves, each reaching 0.6 radians, about 34 degrees, above and below the
    // horizontal. The new sub-path keeps the second arc from being tied to the end of the first.
    for (double r : {10.0, 18.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 62, 50, r, -0.6, 0.6);
    }
    strokeLine(cr, kWhite, 3.5);
}

void heartOnHanger(cairo_t* cr, const Rgb& colour, double x, double y, double side) {
    const Grid grid(cr, x, y, side);
    // The hook ends at (50, 32), where the hanger's triangle begins. Both are stroked together in
    // a darker shade, and the heart is filled afterwards in `colour` itself, so this pictogram
    // needs a pale ground.
    cairo_move_to(cr, 50, 22);
    cairo_curve_to(cr, 50, 14, 60, 14, 60, 20);
    cairo_curve_to(cr, 60, 25, 50, 26, 50, 32);
    polyline(cr, {{50, 32}, {16, 52}, {84, 52}, {50, 32}});
    strokeLine(cr, colour.lighter(-0.25), 3);
    cairo_move_to(cr, 50, 88);
    cairo_curve_to(cr, 24, 72, 28, 52, 40, 54);
    cairo_curve_to(cr, 46, 55, 49, 60, 50, 63);
    cairo_curve_to(cr, 51, 60, 54, 55, 60, 54);
    cairo_curve_to(cr, 72, 52, 76, 72, 50, 88);
    cairo_close_path(cr);
    fillCloth(cr, colour);
}

// A disc in `colour` with a white ring and a white sign on it.
void emblem(cairo_t* cr, int variant, const Rgb& colour, double x, double y, double side) {
    const Grid grid(cr, x, y, side);
    ellipse(cr, 50, 50, 40, 40);
    fillFlat(cr, colour);
    ellipse(cr, 50, 50, 34, 34);
    strokeLine(cr, kWhite, 1.5);
    // Variant 6 gives 2, the waves. For a negative variant the remainder is zero or negative,
    // which leads to the leaf or the star.
    switch (variant % 4) {
        case 0:  // a leaf
            cairo_move_to(cr, 32, 66);
            cairo_curve_to(cr, 30, 40, 50, 28, 70, 32);
            cairo_curve_to(cr, 72, 54, 56, 70, 32, 66);
            cairo_close_path(cr);
            fillFlat(cr, kWhite);
            polyline(cr, {{34, 64}, {60, 42}});
            strokeLine(cr, colour, 2);
            break;
        case 1:  // mountains
            polygon(cr, {{24, 66}, {42, 36}, {52, 52}, {60, 42}, {76, 66}});
            fillFlat(cr, kWhite);
            break;
        case 2:  // waves
            for (double yy : {42.0, 52.0, 62.0}) {
                cairo_move_to(cr, 26, yy);
                cairo_curve_to(cr, 34, yy - 7, 42, yy + 7, 50, yy);
                cairo_curve_to(cr, 58, yy - 7, 66, yy + 7, 74, yy);
            }
            strokeLine(cr, kWhite, 4);
            break;
        default:  // a star
            cairo_move_to(cr, 50, 28);
            // Steps of 36 degrees round (50, 52): the odd ones are notches at radius 9 and the
            // even ones tips at radius 22.
            for (int i = 1; i <= 10; ++i) {
                const double a = -M_PI / 2 + i * M_PI / 5;
                const double r = i % 2 ? 9 : 22;
                cairo_line_to(cr, 50 + r * std::cos(a), 52 + r * std::sin(a));
            }
            cairo_close_path(cr);
            fillFlat(cr, kWhite);
            break;
    }
}

}  // namespace art

using art::Garment;
using art::Rgb;

// One folder of pictures: its name in the path and the size in pixels that its pictures get.
struct Kind {
    std::string_view name;
    int width;
    int height;
    // A round picture is clipped to a circle, and its corners stay transparent.
    bool round;
};

// draw() compares these names again to choose the scene, and a kind it does not know is drawn as a
// poster. For avatar, goods and album it passes on the width alone, so those have to stay square.
constexpr std::array<Kind, 6> kKinds{{
    {"avatar", 200, 200, true},
    {"photo", 300, 400, false},
    {"goods", 400, 400, false},
    {"poster", 640, 320, false},
    {"album", 640, 640, false},
    {"promo", 448, 532, false},
}};

// Counts the name without its folder and ".png": 64 characters pass and 65 are refused.
constexpr std::size_t kMaxNameLength = 64;
// Needs glyphs for the Chinese headlines. Where it is not installed, fontconfig picks another
// font, and the words come out in a different width, which words() allows for.
constexpr const char* kTitleFont = "WenQuanYi Micro Hei";

// Refuses dots and slashes, among others, so a name cannot hold a second folder. The cast is
// needed because isalnum() is undefined for negative char values.
bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// FNV-1a: a stable spread of the name over colours and variants.
std::uint32_t hashOf(std::string_view text) {
    // The multiplication is meant to wrap at 32 bits. The cast makes a byte above 127 count the
    // same where char is signed. Changing this function changes which colours and pieces existing
    // names get.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

template <class T, std::size_t N>
const T& pick(const std::array<T, N>& choices, std::uint32_t hash, int salt = 0) {
    // Each step of `salt` skips five more bits, so choices made from one hash vary apart from each
    // other. With hash 100 and four choices, salt 0 gives index 0 and salt 1 gives 100 >> 5 = 3.
    // Keep salt between 0 and 6, as a shift of 32 or more is undefined.
    return choices[(hash >> (salt * 5)) % N];
}

// ---- What a name asks for: the word after its last "_" (the motif), and a colour word after
// a "-" in it ("30001_tee-white").

struct Subject {
    // In lower case and without the colour. It may be empty, as for a name that ends in "_".
    std::string motif;
    // Empty when the name has no "-" or the word after it is not in kColours.
    std::optional<Rgb> colour;
    // Taken over the whole name, so "1_tee" and "2_tee" share a motif but can differ in colour.
    std::uint32_t hash = 0;
};

std::string lowered(std::string_view text) {
    std::string out;
    for (const char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct NamedColour {
    std::string_view word;
    std::uint32_t rgb;
};

// The words that names, kGarments and kLooks can use. A word used in those tables but absent here
// is drawn grey, without an error.
constexpr std::array<NamedColour, 14> kColours{{
    {"white", 0xF4F3EF},
    {"grey", 0x9A9EA4},
    {"black", 0x2A2B2F},
    {"navy", 0x2B3D5E},
    {"khaki", 0xC4AD86},
    {"olive", 0x6B7447},
    {"blue", 0x4B6FA3},
    {"red", 0xB23C3C},
    {"pink", 0xF0A6B6},
    {"camel", 0xB88A5B},
    {"beige", 0xE4D6BC},
    {"brown", 0x7A5338},
    {"burgundy", 0x7C2734},
    {"sky", 0x9BC3E6},
}};

std::optional<Rgb> colourNamed(std::string_view word) {
    for (const NamedColour& c : kColours) {
        if (c.word == word) return Rgb::hex(c.rgb);
    }
    return std::nullopt;
}

// For words from the tables, where some colour is needed; the fallback is the value of "grey".
// Names go through colourNamed() instead, so an unknown colour can give way to the garment's own.
Rgb colourOf(std::string_view word) {
    return colourNamed(word).value_or(Rgb::hex(0x9A9EA4));
}

// "30001_Tee-White" becomes "tee-white", then motif "tee" and colour white. The hash is taken
// before the lower-casing, so names that differ just in case share a motif but not a hash.
Subject subjectOf(std::string_view name) {
    Subject subject;
    subject.hash = hashOf(name);
    const std::size_t underscore = name.rfind('_');
    std::string word =
        lowered(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
    // Splits at the first "-", so "tee-navy-blue" asks for a colour "navy-blue", which is not
    // known and leaves the colour empty. The colour has to be read before resize() cuts it off.
    if (const std::size_t dash = word.find('-'); dash != std::string::npos) {
        subject.colour = colourNamed(word.substr(dash + 1));
        word.resize(dash);
    }
    subject.motif = std::move(word);
    return subject;
}

// ---- Garments and the colours each comes in.

struct GarmentWord {
    // The motif that asks for this garment; `colours` are the words garmentColour() picks from
    // when the name gives none.
    std::string_view word;
    Garment garment;
    std::array<std::string_view, 4> colours;
};

// The order matters. nineGrid() uses the first 16 rows, clothes and sneakers, the first row is the
// fallback of garmentOf(), and an unknown goods motif picks a row by number. Adding or moving rows
// changes the pictures of existing names.
constexpr std::array<GarmentWord, 24> kGarments{{
    {"tee", Garment::Tee, {"white", "grey", "navy", "sky"}},
    {"polo", Garment::Polo, {"navy", "white", "olive", "burgundy"}},
    {"shirt", Garment::Shirt, {"white", "sky", "blue", "pink"}},
    {"hoodie", Garment::Hoodie, {"grey", "black", "khaki", "olive"}},
    {"sweater", Garment::Sweater, {"beige", "navy", "burgundy", "grey"}},
    {"jacket", Garment::Jacket, {"olive", "navy", "black", "camel"}},
    {"suit", Garment::Suit, {"navy", "grey", "black", "brown"}},
    {"trench", Garment::Trench, {"khaki", "camel", "black", "beige"}},
    {"down", Garment::Down, {"black", "navy", "red", "olive"}},
    {"coat", Garment::Coat, {"camel", "grey", "navy", "black"}},
    {"jeans", Garment::Jeans, {"blue", "navy", "black", "sky"}},
    {"chinos", Garment::Chinos, {"khaki", "olive", "navy", "beige"}},
    {"trousers", Garment::Trousers, {"black", "grey", "navy", "brown"}},
    {"joggers", Garment::Joggers, {"grey", "black", "navy", "olive"}},
    {"shorts", Garment::Shorts, {"khaki", "navy", "olive", "sky"}},
    {"sneakers", Garment::Sneakers, {"white", "black", "grey", "navy"}},
    {"oxfords", Garment::Oxfords, {"brown", "black", "burgundy", "camel"}},
    {"canvas", Garment::Canvas, {"navy", "black", "red", "white"}},
    {"boots", Garment::Boots, {"brown", "black", "camel", "olive"}},
    {"cap", Garment::Cap, {"navy", "black", "red", "khaki"}},
    {"scarf", Garment::Scarf, {"burgundy", "grey", "camel", "navy"}},
    {"belt", Garment::Belt, {"brown", "black", "camel", "burgundy"}},
    {"backpack", Garment::Backpack, {"navy", "black", "olive", "grey"}},
    {"watch", Garment::Watch, {"black", "brown", "white", "navy"}},
}};

// Points into the constant table, so the result stays valid; nullptr means that the word is no
// garment, and callers go on to try other meanings.
const GarmentWord* garmentNamed(std::string_view word) {
    for (const GarmentWord& g : kGarments) {
        if (g.word == word) return &g;
    }
    return nullptr;
}

// Looks a row up by its drawing. A Dress or a Skirt has no row and gets the first one, the tee's.
const GarmentWord& garmentOf(Garment garment) {
    for (const GarmentWord& g : kGarments) {
        if (g.garment == garment) return g;
    }
    return kGarments.front();
}

// Callers that colour several pieces from one hash pass different salts, so that the pieces do not
// all take the colour at the same position in their rows.
Rgb garmentColour(const GarmentWord& g, std::uint32_t hash, int salt = 0) {
    return colourOf(pick(g.colours, hash, salt));
}

// ---- Outfits of the styles men like, and of the occasions the omnibuses are about.

struct Look {
    // An outfit under a word. "shirt" is also a garment: goods and album pictures look for
    // garments first, while photos and posters take this look.
    std::string_view word;
    Garment top;
    std::string_view topColour;
    Garment bottom;
    std::string_view bottomColour;
    Garment shoes;
    std::string_view shoeColour;
    Garment extra;  // an accessory for a flat lay
};

// A poster without a known look picks a row by hash % 26, so a new row changes those pictures too.
constexpr std::array<Look, 26> kLooks{{
    // The styles a man picks.
    {"minimal", Garment::Tee, "white", Garment::Trousers, "black", Garment::Sneakers, "white",
     Garment::Watch},
    {"sport", Garment::Tee, "sky", Garment::Joggers, "navy", Garment::Sneakers, "white",
     Garment::Cap},
    {"street", Garment::Hoodie, "black", Garment::Jeans, "blue", Garment::Sneakers, "white",
     Garment::Cap},
    {"vintage", Garment::Shirt, "camel", Garment::Chinos, "olive", Garment::Oxfords, "brown",
     Garment::Belt},
    {"business", Garment::Suit, "navy", Garment::Trousers, "navy", Garment::Oxfords, "black",
     Garment::Watch},
    {"japanese", Garment::Sweater, "beige", Garment::Chinos, "khaki", Garment::Canvas, "white",
     Garment::Backpack},
    {"british", Garment::Trench, "camel", Garment::Trousers, "grey", Garment::Boots, "brown",
     Garment::Scarf},
    {"trendy", Garment::Jacket, "olive", Garment::Joggers, "black", Garment::Sneakers, "black",
     Garment::Cap},
    {"casual", Garment::Polo, "navy", Garment::Shorts, "khaki", Garment::Canvas, "navy",
     Garment::Backpack},
    // The men a goddess likes.
    {"sunny", Garment::Tee, "white", Garment::Shorts, "sky", Garment::Sneakers, "white",
     Garment::Cap},
    {"elite", Garment::Suit, "grey", Garment::Trousers, "grey", Garment::Oxfords, "black",
     Garment::Watch},
    {"artsy", Garment::Shirt, "white", Garment::Chinos, "khaki", Garment::Canvas, "black",
     Garment::Scarf},
    {"athlete", Garment::Tee, "red", Garment::Joggers, "black", Garment::Sneakers, "white",
     Garment::Cap},
    {"fashion", Garment::Jacket, "black", Garment::Jeans, "black", Garment::Boots, "black",
     Garment::Watch},
    {"homely", Garment::Sweater, "burgundy", Garment::Joggers, "grey", Garment::Canvas, "white",
     Garment::Scarf},
    {"mature", Garment::Coat, "camel", Garment::Trousers, "black", Garment::Oxfords, "brown",
     Garment::Scarf},
    {"fresh", Garment::Shirt, "sky", Garment::Jeans, "blue", Garment::Sneakers, "white",
     Garment::Backpack},
    {"player", Garment::Hoodie, "grey", Garment::Jeans, "black", Garment::Sneakers, "black",
     Garment::Cap},
    // Occasions.
    {"work", Garment::Suit, "navy", Garment::Trousers, "navy", Garment::Oxfords, "black",
     Garment::Watch},
    {"date", Garment::Sweater, "navy", Garment::Jeans, "sky", Garment::Oxfords, "brown",
     Garment::Watch},
    {"week", Garment::Hoodie, "khaki", Garment::Jeans, "blue", Garment::Sneakers, "white",
     Garment::Cap},
    {"gym", Garment::Tee, "grey", Garment::Joggers, "black", Garment::Sneakers, "white",
     Garment::Backpack},
    {"shirt", Garment::Shirt, "white", Garment::Chinos, "khaki", Garment::Canvas, "navy",
     Garment::Belt},
    {"trip", Garment::Polo, "white", Garment::Shorts, "khaki", Garment::Canvas, "navy",
     Garment::Backpack},
    {"sale", Garment::Trench, "khaki", Garment::Jeans, "blue", Garment::Sneakers, "white",
     Garment::Scarf},
    {"join", Garment::Tee, "white", Garment::Jeans, "blue", Garment::Sneakers, "white",
     Garment::Cap},
}};

const Look* lookNamed(std::string_view word) {
    for (const Look& look : kLooks) {
        if (look.word == word) return &look;
    }
    return nullptr;
}

// Leaves out `extra`, which just the flat lays use; layOut() and flatLay() read it from the look
// itself.
art::Outfit outfitOf(const Look& look) {
    return {look.top,   colourOf(look.topColour), look.bottom, colourOf(look.bottomColour),
            look.shoes, colourOf(look.shoeColour)};
}

// ---- People.

constexpr std::array<std::uint32_t, 4> kSkins{0xF6D7C3, 0xEEC4A6, 0xDDA880, 0xF9E1D2};
constexpr std::array<std::uint32_t, 3> kHair{0x2A211D, 0x4A3328, 0x6B4A35};
constexpr std::array<std::uint32_t, 8> kPastels{0xF7D6D0, 0xD6E6F5, 0xDCEBD5, 0xF5E6C8,
                                                0xE3DAF2, 0xF2DDE8, 0xD3ECEA, 0xEDE3D6};

// Skin, hair and haircut come from different places in the hash, so they vary apart from each
// other. The remainder by 2 gives hairStyle the 0 or 1 it allows.
art::Person personOf(bool woman, std::uint32_t hash) {
    return {woman, Rgb::hex(pick(kSkins, hash, 1)), Rgb::hex(pick(kHair, hash, 2)),
            static_cast<int>((hash >> 15) % 2)};
}

Rgb pastel(std::uint32_t hash, int salt = 0) {
    return Rgb::hex(pick(kPastels, hash, salt));
}

// A random outfit, its colours and pieces from the name.
art::Outfit anyOutfit(std::uint32_t hash) {
    // The pieces use salts 3 to 5 and their colours 1 to 3. Each colour comes from the garment's
    // own row in kGarments, so a piece keeps to colours it is sold in.
    static constexpr std::array<Garment, 6> kTops{Garment::Tee,    Garment::Shirt,
                                                  Garment::Hoodie, Garment::Sweater,
                                                  Garment::Jacket, Garment::Polo};
    static constexpr std::array<Garment, 3> kBottoms{Garment::Jeans, Garment::Chinos,
                                                     Garment::Trousers};
    static constexpr std::array<Garment, 3> kShoes{Garment::Sneakers, Garment::Canvas,
                                                   Garment::Oxfords};
    const Garment top = pick(kTops, hash, 3);
    const Garment bottom = pick(kBottoms, hash, 4);
    const Garment shoes = pick(kShoes, hash, 5);
    return {top,    garmentColour(garmentOf(top), hash, 1),
            bottom, garmentColour(garmentOf(bottom), hash, 2),
            shoes,  garmentColour(garmentOf(shoes), hash, 3)};
}

art::Outfit womansOutfit(std::uint32_t hash) {
    static constexpr std::array<std::uint32_t, 5> kDresses{0xE0707F, 0x7FA7D9, 0xF2C36B, 0x8CC7A1,
                                                           0xB28DD9};
    // The skirt and its black are there just to fill the fields, as figure() skips the bottom
    // under a dress. The shoes are a skin tone darkened by 45%.
    return {Garment::Dress,   Rgb::hex(pick(kDresses, hash, 3)),
            Garment::Skirt,   Rgb{},
            Garment::Oxfords, Rgb::hex(pick(kSkins, hash, 4)).lighter(-0.45)};
}

// ---- Grounds.

void paintGradient(cairo_t* cr, double w, double h, const Rgb& top, const Rgb& bottom,
                   bool diagonal = false) {
    // Paints the whole surface inside the clip, so it has to come before everything else in a
    // picture. The gradient runs from top to bottom, or from corner to corner when `diagonal` is
    // set.
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, diagonal ? w : 0, h);
    cairo_pattern_add_color_stop_rgb(ground, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(ground, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);
}

void floorShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // The circle and the fade are both made in the stretched space, so the shadow is darkest in
    // the middle and reaches zero right at the ellipse's edge. The current path must be empty, or
    // the arc would be joined to it.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* shade = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.22);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shade);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
}

// Where a garment's drawing lies in its own 100-unit square (shoes and small things take only
// a band of it), so that a photo can centre and fill the frame with it.
struct Extent {
    double left, top, right, bottom;
};

Extent extentOf(Garment piece) {
    // The numbers repeat the coordinates of the drawings: shoes reach from the sole's left end at
    // 10 to its right at 94 and stand on the floor at 82. Update them when a drawing changes, or
    // productShot() will place it off centre.
    switch (piece) {
        case Garment::Sneakers:
        case Garment::Oxfords:
        case Garment::Canvas:
            return {10, 38, 94, 82};
        case Garment::Boots:
            return {14, 18, 94, 82};
        case Garment::Cap:
            return {12, 22, 94, 72};
        case Garment::Belt:
            return {8, 40, 96, 62};
        default:
            return {8, 4, 92, 96};
    }
}

// A goods photo: the garment on a pale studio ground, centred, with its shadow under it.
void productShot(cairo_t* cr, double side, Garment piece, const Rgb& colour) {
    // White, at a luminance of about 0.95, and beige, at 0.84, get a darker ground so that they
    // stand out; sky, at 0.73, keeps the pale one.
    const bool light = colour.luminance() > 0.8;
    paintGradient(cr, side, side, Rgb::hex(light ? 0xE9E6E1 : 0xF6F4F1),
                  Rgb::hex(light ? 0xD9D4CC : 0xE6E1DA));
    const Extent e = extentOf(piece);
    // The largest scale at which the drawing takes at most 80% of the width and 76% of the height.
    // Sneakers are 84 by 44 units, so the width decides and the scale is 0.95; a shirt's 84 by 92
    // is held by the height at 0.83.
    const double scale = std::min(0.8 * 100 / (e.right - e.left), 0.76 * 100 / (e.bottom - e.top));
    const double box = side * scale;
    // Centres the drawing rather than its square; the division by 200 halves the sum of the edges
    // and turns percent into a share. Sneakers at side 400 have a box of 381 and a y of about -41,
    // yet the shoe itself lies between y 104 and 272.
    const double x = side / 2 - box * (e.left + e.right) / 200;
    const double y = side * 0.47 - box * (e.top + e.bottom) / 200;
    // Lies just below the garment's lowest point and is drawn before it, so the garment covers the
    // part they share.
    floorShadow(cr, side / 2, y + box * e.bottom / 100 + side * 0.02, side * 0.34, side * 0.04);
    art::garment(cr, piece, colour, x, y, box);
}

// The four pieces of a look laid out on a table, seen from above, in the square (x, y, side).
void layOut(cairo_t* cr, double x, double y, double side, const Look& look, std::uint32_t hash) {
    const art::Outfit outfit = outfitOf(look);
    const GarmentWord& extra = garmentOf(look.extra);
    const double s = side * 0.52;
    // garment() is found in the art namespace through the types of its arguments. The squares
    // overlap a little, so later pieces lie over the edges of earlier ones.
    garment(cr, outfit.top, outfit.topColour, x + side * 0.04, y + side * 0.04, s);
    garment(cr, outfit.bottom, outfit.bottomColour, x + side * 0.46, y + side * 0.1, s);
    garment(cr, outfit.shoes, outfit.shoeColour, x + side * 0.04, y + side * 0.56, side * 0.42);
    garment(cr, look.extra, garmentColour(extra, hash), x + side * 0.56, y + side * 0.62,
            side * 0.34);
}

void tableGround(cairo_t* cr, double w, double h, std::uint32_t hash) {
    paintGradient(cr, w, h, pastel(hash).lighter(0.3), pastel(hash), true);
}

// A look on a square table; on a wide picture the look stays in the middle square (lists and
// feeds crop wide pictures to their middle) with two more pieces beside it.
void flatLay(cairo_t* cr, double w, double h, const Look& look, std::uint32_t hash) {
    tableGround(cr, w, h, hash);
    const double side = std::min(w, h);
    // On a 640 by 320 poster this is the square from x 160 to 480.
    layOut(cr, (w - side) / 2, (h - side) / 2, side, look, hash);
    // A square picture or the 448 by 532 card stops here; a 640 by 320 poster passes 416 and goes
    // on.
    if (w < h * 1.3) return;
    // Dividing the hash by 3 separates this choice from drawPoster()'s hash % 26, though both can
    // still land on the same look.
    const Look& neighbour = kLooks[(hash / 3) % kLooks.size()];
    const GarmentWord& left = garmentOf(neighbour.extra);
    const GarmentWord& right = garmentOf(neighbour.shoes);
    garment(cr, neighbour.extra, garmentColour(left, hash, 2), w * 0.03, h * 0.24, h * 0.5);
    garment(cr, neighbour.shoes, garmentColour(right, hash, 3), w - h * 0.53, h * 0.22, h * 0.5);
}

// A person standing in a room: a wall, a floor and the person on it.
void standingPhoto(cairo_t* cr, double w, double h, const art::Person& person,
                   const art::Outfit& outfit, std::uint32_t hash) {
    const Rgb wall = pastel(hash);
    paintGradient(cr, w, h, wall.lighter(0.25), wall);
    // The floor is the lowest fifth of the picture, painted over the wall in a darker shade of it.
    cairo_rectangle(cr, 0, h * 0.8, w, h * 0.2);
    const Rgb floor = wall.lighter(-0.12);
    cairo_set_source_rgb(cr, floor.r, floor.g, floor.b);
    cairo_fill(cr);
    floorShadow(cr, w / 2, h * 0.94, w * 0.26, h * 0.025);
    const double figureWidth = w * 0.9;
    // Stands the figure 3% above the lower edge. In a 300 by 400 photo it is 270 by 360 and starts
    // at y 28.
    art::figure(cr, person, outfit, (w - figureWidth) / 2, h - figureWidth * 4 / 3 - h * 0.03,
                figureWidth);
}

// ---- Pools of the picking hub.

void nineGrid(cairo_t* cr, double side, std::uint32_t hash) {
    paintGradient(cr, side, side, Rgb::hex(0xFFF1F6), Rgb::hex(0xF9D9E6));
    const double cell = side * 0.28;
    const double gap = side * 0.03;
    // Three cells of 0.28 and two gaps of 0.03 take 0.9 of the side, which leaves 5% on each edge.
    const double start = (side - 3 * cell - 2 * gap) / 2;
    for (int i = 0; i < 9; ++i) {
        const double x = start + (i % 3) * (cell + gap);
        const double y = start + (i / 3) * (cell + gap);
        cairo_rectangle(cr, x, y, cell, cell);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        // Steps of 5 through 16 rows do not repeat within nine cells, because 5 and 16 have no
        // common factor, so the nine garments differ.
        const GarmentWord& g = kGarments[(hash / 7 + static_cast<std::uint32_t>(i) * 5) % 16];
        garment(cr, g.garment, garmentColour(g, hash, i % 4), x + cell * 0.1, y + cell * 0.1,
                cell * 0.8);
    }
}

void lookbook(cairo_t* cr, double side, std::uint32_t hash) {
    paintGradient(cr, side, side, Rgb::hex(0xEEF3FA), Rgb::hex(0xD5E2F2));
    // Counts down so that the front page is painted last. Each page behind it sits further right
    // and higher, and the pages turn by 0.06, 0 and -0.06 radians, which fans them out.
    for (int i = 2; i >= 0; --i) {
        const double offset = i * side * 0.05;
        cairo_save(cr);
        // Moving before turning makes each page turn about its own corner instead of the corner of
        // the picture.
        cairo_translate(cr, side * 0.2 + offset, side * 0.14 - offset * 0.4);
        cairo_rotate(cr, (i - 1) * 0.06);
        cairo_rectangle(cr, 0, 0, side * 0.56, side * 0.72);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The clothes are placed in the picture's own coordinates after the pages are restored, so
    // they stay upright on the tilted front page.
    const Look& look = kLooks[hash % kLooks.size()];
    const art::Outfit outfit = outfitOf(look);
    garment(cr, outfit.top, outfit.topColour, side * 0.25, side * 0.16, side * 0.34);
    garment(cr, outfit.bottom, outfit.bottomColour, side * 0.42, side * 0.4, side * 0.3);
    garment(cr, outfit.shoes, outfit.shoeColour, side * 0.22, side * 0.58, side * 0.22);
}

// ---- Words on posters.

struct Headline {
    std::string_view motif;
    const char* title;
    const char* line;
};

// "sale" and "join" also have a row in kLooks. "invite" has none, so its clothes are picked by the
// hash.
constexpr std::array<Headline, 3> kHeadlines{{
    {"sale", "春装搭配节", "女神搭配师帮你挑今春的穿搭"},
    {"join", "邀请好友", "一起变帅，各得积分"},
    {"invite", "邀请好友", "一起变帅，各得积分"},
}};

const Headline* headlineOf(std::string_view motif) {
    for (const Headline& h : kHeadlines) {
        if (h.motif == motif) return &h;
    }
    return nullptr;
}

// A line of bold words at the baseline y from x, at `size` or smaller, so it fits `width`.
void words(cairo_t* cr, const char* text, double size, double x, double y, double width,
           const Rgb& colour) {
    cairo_select_font_face(cr, kTitleFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The width of a text grows about in step with its size, so one correction is enough: at size
    // 64 and 400 units wide, a limit of 200 gives size 32. Shorter text keeps the size asked for.
    if (extents.x_advance > width) cairo_set_font_size(cr, size * width / extents.x_advance);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

// A promotion: its look laid out on the right, its words on a band on the left.
void promotion(cairo_t* cr, double w, double h, const Headline& headline, const Look& look,
               std::uint32_t hash) {
    // Needs w greater than h, because the band of words gets the width that the square look
    // leaves. At 640 by 320 both are 320 wide, and 262.4 remain for the words between the margins.
    tableGround(cr, w, h, hash);
    layOut(cr, w - h, 0, h, look, hash);
    cairo_rectangle(cr, 0, 0, w - h, h);
    cairo_set_source_rgb(cr, 0.96, 0.36, 0.58);
    cairo_fill(cr);
    const Rgb white{1, 1, 1};
    const double margin = h * 0.09;
    words(cr, headline.title, h * 0.2, margin, h * 0.47, w - h - 2 * margin, white);
    words(cr, headline.line, h * 0.075, margin, h * 0.64, w - h - 2 * margin, white);
}

// A promotion upright, at the shape of the app's pop-up card, which shows the whole picture:
// its look above, its words on a band below.
void promotionCard(cairo_t* cr, double w, double h, const Headline& headline, const Look& look,
                   std::uint32_t hash) {
    tableGround(cr, w, h, hash);
    const double band = h * 0.34;
    // The look has to fit above the band: at 448 by 532 the band takes 181, so the look's side is
    // 351 and it is centred with about 48 on each side.
    const double side = std::min(w, h - band);
    layOut(cr, (w - side) / 2, 0, side, look, hash);
    cairo_rectangle(cr, 0, h - band, w, band);
    cairo_set_source_rgb(cr, 0.96, 0.36, 0.58);
    cairo_fill(cr);
    const Rgb white{1, 1, 1};
    const double margin = w * 0.08;
    words(cr, headline.title, band * 0.36, margin, h - band * 0.5, w - 2 * margin, white);
    words(cr, headline.line, band * 0.14, margin, h - band * 0.2, w - 2 * margin, white);
}

// ---- The pictures of each kind.

void drawAvatar(cairo_t* cr, double side, const Subject& subject) {
    // "shop" and "notice" stand for fixed pictures: they do not use the hash, so all names with
    // that motif look the same.
    if (subject.motif == "shop") {
        paintGradient(cr, side, side, Rgb::hex(0xFF8DB8), Rgb::hex(0xFF5A96));
        art::storefront(cr, Rgb::hex(0xFF5A96), 0, 0, side);
        return;
    }
    if (subject.motif == "notice") {
        paintGradient(cr, side, side, Rgb::hex(0x7CC3F2), Rgb::hex(0x3D8FD8));
        art::megaphone(cr, Rgb::hex(0x3D8FD8), 0, 0, side);
        return;
    }
    const bool woman = subject.motif == "woman";
    const Rgb ground = pastel(subject.hash);
    paintGradient(cr, side, side, ground.lighter(0.2), ground);
    const std::array<std::string_view, 6> clothes{"navy", "white", "khaki", "grey", "sky", "olive"};
    // Mixes 40% of a pastel into one pink, so the clothes vary from woman to woman but stay in one
    // family. Salt 2 keeps it apart from the ground, which uses salt 0.
    const Rgb dressColour = Rgb::hex(0xE0707F).mix(pastel(subject.hash, 2), 0.4);
    art::portrait(cr, personOf(woman, subject.hash),
                  woman ? dressColour : colourOf(pick(clothes, subject.hash, 3)), 0, 0, side);
}

void drawPhoto(cairo_t* cr, double w, double h, const Subject& subject) {
    // A look's word gives a man in that outfit, with the hash deciding just his looks and the
    // wall. Other motifs, known or not, fall through to a person in clothes picked by the hash.
    if (const Look* look = lookNamed(subject.motif)) {
        standingPhoto(cr, w, h, personOf(false, subject.hash), outfitOf(*look), subject.hash);
        return;
    }
    const bool woman = subject.motif == "woman";
    standingPhoto(cr, w, h, personOf(woman, subject.hash),
                  woman ? womansOutfit(subject.hash) : anyOutfit(subject.hash), subject.hash);
}

void drawGoods(cairo_t* cr, double side, const Subject& subject) {
    // The order of the tests decides words with two meanings: "shirt" is a garment here, although
    // kLooks has it too. A colour in the name counts in this branch alone.
    if (const GarmentWord* g = garmentNamed(subject.motif)) {
        productShot(cr, side, g->garment, subject.colour.value_or(garmentColour(*g, subject.hash)));
    } else if (subject.motif == "nine") {
        nineGrid(cr, side, subject.hash);
    } else if (subject.motif == "omnibus" || subject.motif == "omni") {
        lookbook(cr, side, subject.hash);
    } else if (subject.motif == "collection" || subject.motif == "fav") {
        paintGradient(cr, side, side, Rgb::hex(0xFFF3F7), Rgb::hex(0xFBDDE8));
        art::heartOnHanger(cr, Rgb::hex(0xFF6A9E), side * 0.1, side * 0.1, side * 0.8);
    } else if (subject.motif == "brand") {
        paintGradient(cr, side, side, Rgb{1, 1, 1}, Rgb::hex(0xF1F1F1));
        const std::array<std::uint32_t, 6> marks{0x2B3D5E, 0x8C2F39, 0x3F6F4F,
                                                 0xC27C2C, 0x4B6FA3, 0x333333};
        // The sign and its colour come from different bits of the hash, so the same sign can
        // appear in different colours.
        art::emblem(cr, static_cast<int>(subject.hash % 4), Rgb::hex(pick(marks, subject.hash, 1)),
                    side * 0.12, side * 0.12, side * 0.76);
    } else if (const Look* look = lookNamed(subject.motif)) {
        flatLay(cr, side, side, *look, subject.hash);
    } else {
        // An unknown motif still gives a picture: a garment and a colour picked by the hash.
        const GarmentWord& g = kGarments[subject.hash % kGarments.size()];
        productShot(cr, side, g.garment, garmentColour(g, subject.hash));
    }
}

// A phone album's photo: a person from the head to the knees, or clothes.
void drawAlbum(cairo_t* cr, double side, const Subject& subject) {
    if (garmentNamed(subject.motif)) {
        // drawGoods() looks for garments first as well, so it draws a product photo.
        drawGoods(cr, side, subject);
        return;
    }
    if (const Look* look = lookNamed(subject.motif)) {
        flatLay(cr, side, side, *look, subject.hash);
        return;
    }
    const bool woman = subject.motif == "woman";
    const Rgb wall = pastel(subject.hash, 1);
    paintGradient(cr, side, side, wall.lighter(0.3), wall, true);
    // The figure is larger than the picture and the surface cuts it off: at side 640 it is 672 by
    // 896 from y 38, so about the upper 67 of its 100 units show.
    const double width = side * 1.05;
    art::figure(cr, personOf(woman, subject.hash),
                woman ? womansOutfit(subject.hash) : anyOutfit(subject.hash), (side - width) / 2,
                side * 0.06, width);
}

void drawPoster(cairo_t* cr, double w, double h, const Subject& subject, bool upright) {
    const Look* look = lookNamed(subject.motif);
    // A motif without a look still needs clothes to show, so the hash picks them.
    const Look& shown = look ? *look : kLooks[subject.hash % kLooks.size()];
    // "sale" gets words and its own look, while "gym" has a look but no headline and becomes a
    // plain flat lay, for which `upright` does not matter.
    if (const Headline* headline = headlineOf(subject.motif)) {
        if (upright) {
            promotionCard(cr, w, h, *headline, shown, subject.hash);
        } else {
            promotion(cr, w, h, *headline, shown, subject.hash);
        }
        return;
    }
    flatLay(cr, w, h, shown, subject.hash);
}

void draw(cairo_t* cr, const Kind& kind, std::string_view name) {
    const double w = kind.width;
    const double h = kind.height;
    // The clip has to be set before any painting and stays in force to the end, as the saves and
    // restores inside the drawings bring it back unchanged.
    if (kind.round) {
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
        cairo_clip(cr);
    }
    const Subject subject = subjectOf(name);
    if (kind.name == "avatar") {
        drawAvatar(cr, w, subject);
    } else if (kind.name == "photo") {
        drawPhoto(cr, w, h, subject);
    } else if (kind.name == "goods") {
        drawGoods(cr, w, subject);
    } else if (kind.name == "album") {
        // Albums come as squares, so the width serves as the side. Posters and the upright promo
        // share the last branch.
        drawAlbum(cr, w, subject);
    } else {
        drawPoster(cr, w, h, subject, kind.name == "promo");
    }
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// cairo and fontconfig keep font caches for the process; they go at exit, so a leak checker
// sees only what the service itself lost.
void releaseFontCachesAtExit() {
    // A function's static is set up once, even when several threads arrive together, so the
    // handler is registered a single time however many pictures are drawn.
    static const bool registered = [] {
        std::atexit([] {
            // cairo goes first, because its font caches hold on to fontconfig objects that
            // FcFini() then frees.
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

// cairo hands over the PNG in pieces, in order; `closure` is the string that png() passed in, and
// each piece is added at its end.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Gives no picture when the path is malformed, the kind is unknown, the name breaks the rules or
// the encoding fails. An unknown motif is no failure, as the drawings have a fallback for it.
std::optional<std::string> PictureRenderer::png(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos || !path.ends_with(".png")) return std::nullopt;
    const std::string_view kindName = path.substr(0, slash);
    // The 4 is the length of ".png". In "goods/30001_tee-white.png", 25 characters long with the
    // slash at 5, this leaves 15. It cannot go below zero, since the ending holds no slash and so
    // lies wholly behind the one found.
    const std::string_view name = path.substr(slash + 1, path.size() - slash - 1 - 4);
    const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                   [&](const Kind& k) { return k.name == kindName; });
    // "goods/.png" fails here with an empty name, and "goods/a/b.png" because a slash is not a
    // name character.
    if (kind == kKinds.end() || name.empty() || name.size() > kMaxNameLength ||
        !std::all_of(name.begin(), name.end(), isNameCharacter)) {
        return std::nullopt;
    }

    releaseFontCachesAtExit();
    // Starts out fully transparent, which is what remains outside the circle of an avatar. A
    // failure to create it needs no check here: cairo returns an object in an error state, drawing
    // on it does nothing, and writing the PNG then reports the error.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kind->width, kind->height),
                    &cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), &cairo_destroy);
    draw(cr.get(), *kind, name);
    // Finishes pending drawing before the pixels are read.
    cairo_surface_flush(surface.get());
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace demoservice
