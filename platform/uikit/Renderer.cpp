/*
 * Turns a tree of views into a flat list of drawing steps and paints that list into a bitmap.
 * Recording walks the views from back to front, reading animated values in place of model values,
 * and notes when the result will next change. Placing then gives the steps boxes in canvas pixels
 * and finds which can be passed over, and playing runs through steps and placements side by side.
 * The caches tie the stages together: class looks, converted pictures, shadow masks and what is
 * known of views' own drawing outlive a single frame. Views that change by themselves can be
 * recorded alone and put into an already placed list.
 */
#include "platform/uikit/Renderer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/CairoSupport.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/RenderLooks.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextPainter.h"
#include "platform/uikit/Window.h"

namespace sys {

// A blurred shadow's mask, made once for as long as the same shadow is drawn in the same place
// (the blur is the dearest step of a frame that repaints anything near a shadowed view).
struct ShadowMask {
    // Together with `device` this is the key of the mask: both must be equal for it to be used
    // again.
    DisplayList::Shadow shadow;
    AffineTransform device;
    // Null when the shadow covers no pixels or too many; the entry is kept all the same, so the
    // refusal is remembered too.
    cairo::SharedSurface mask;
    // The canvas pixel where the mask's top left corner goes.
    double x0 = 0, y0 = 0;
};

namespace {

// What a view shows now: its model values, or where an animation presents it.
struct Presented {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha;
    // Empty means the view sets no background, and recordView then falls back on the class's
    // default one.
    std::optional<Color> background;
};

// The test is for animations being there at all, not for time running: a view whose time is frozen
// still shows the values its animation presents.
Presented presented(const View& view) {
    if (view.layerAnimations().empty())
        return {view.center(), view.bounds(), view.transform(), view.alpha(),
                view.backgroundColor()};
    return {Animation::presentationCenter(view), Animation::presentationBounds(view),
            Animation::presentationTransform(view), Animation::presentationAlpha(view),
            Animation::presentationBackgroundColor(view)};
}

// From a view's bounds coordinates to its superview's.
AffineTransform toSuperview(const View& view, const Presented& p) {
    // The anchor is a share of the bounds' size, and the bounds' origin is taken off as well,
    // which is what scrolls the content. With bounds (0, 30, 100, 50), anchor (0.5, 0.5) and
    // center (200, 100), the point (0, 30) goes to (-50, -25) and then to (150, 75).
    const Point anchor{p.bounds.width() * view.layer().anchorPoint.x,
                       p.bounds.height() * view.layer().anchorPoint.y};
    const AffineTransform local =
        AffineTransform::translation(-p.bounds.x() - anchor.x, -p.bounds.y() - anchor.y);
    if (p.transform.isIdentity())
        return local.concat(AffineTransform::translation(p.center.x, p.center.y));
    // The view's transform comes between the two moves, so it turns and scales about the anchor
    // point, which stays on the center.
    return local.concat(p.transform).concat(AffineTransform::translation(p.center.x, p.center.y));
}

// The look of each class of view met so far.
using ClassLooks = std::unordered_map<std::type_index, looks::ClassLook>;

// The reference stays good while more classes are added, since an unordered_map does not move its
// elements. recordView relies on this: it holds its look while its subviews are recorded.
const looks::ClassLook& lookOf(const View& view, ClassLooks& known) {
    const std::type_index type(typeid(view));
    if (const auto it = known.find(type); it != known.end()) return it->second;
    // The first view met of a class answers for the whole class, so classLook must not depend on
    // the state of a single view.
    return known.emplace(type, looks::classLook(view)).first->second;
}

bool animates(const View& view) {
    // Frozen time means the presented values stand still, so such a view asks for no new frames.
    return !view.layerAnimations().empty() && !view.isTimeFrozen();
}

// A running animation presents something else at every moment.
void noteAnimations(const View& view, DisplayList& list) {
    if (animates(view)) list.changesAt(RunLoop::main().now());
}

// The steps of a view that shows something else as time passes (its own animation or looks,
// not only its subviews') are a live part of the list: its view alone records them again.
void recordView(const View& view, const AffineTransform& placement, DisplayList& list,
                ClassLooks& looksOf) {
    if (view.isHidden()) return;
    // Taken before the first step is added, so that a live part starts at the view's own Save.
    const std::size_t begin = list.ops().size();
    // Compared with later counts to tell whether this view itself noted a change.
    const std::uint64_t notedBefore = list.changesNoted();
    noteAnimations(view, list);
    const Presented p = presented(view);
    // Written as a negation so that an alpha that is not a number is passed over as well.
    if (!(p.alpha > 0.002)) {
        // A view fading in from nothing has no steps yet. Marking an empty live part here leaves a
        // place for them once its alpha rises.
        if (list.changesNoted() != notedBefore) list.markLive(view.weak_from_this(), begin);
        return;
    }
    const LayerStyle& layer = view.layer();
    const Rect bounds = p.bounds;
    const double radius = std::max(0.0, layer.cornerRadius);

    list.add(DisplayList::Save{});
    // Everything up to the matching Restore, subviews included, is in this view's bounds
    // coordinates.
    if (!placement.isIdentity()) list.add(DisplayList::Transform{placement});
    // A translucent view is drawn as a group, so its overlapping parts do not show through each
    // other. From 0.998 up it is painted straight, which spares the layer.
    const bool group = p.alpha < 0.998;
    if (group) list.add(DisplayList::BeginLayer{p.alpha});
    // The shadow lies outside the bounds, so it goes in before the background and is left out for
    // a view that clips to them. The opacity multiplies the colour's own alpha: 0.5 with an
    // opacity of 0.6 gives 0.3, and opacities above 1 count as 1.
    if (layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0 && !layer.masksToBounds) {
        list.add(
            DisplayList::Shadow{bounds, radius,
                                layer.shadowColor.withAlpha(layer.shadowColor.alpha *
                                                            std::min(1.0, layer.shadowOpacity)),
                                layer.shadowOffset, std::max(0.0, layer.shadowRadius)});
    }
    // Holds until the Restore, so it cuts the background, content, subviews, overlay and border
    // alike.
    if (layer.masksToBounds) list.add(DisplayList::Clip{bounds, radius});
    const std::optional<Color> background =
        p.background ? p.background : view.defaultBackgroundColor();
    if (background && background->alpha > 0)
        list.add(DisplayList::Fill{bounds, radius, *background});
    if (layer.contents) {
        list.add(DisplayList::Picture{
            layer.contents,
            looks::contentModeRect(view.contentMode(), layer.contents->size(), bounds)});
    }
    const looks::ClassLook& look = lookOf(view, looksOf);
    looks::recordContent(view, look, bounds, list);
    // Counted before the subviews are recorded, so their changes do not make this view live; the
    // overlay's are added after them.
    std::uint64_t ownChanges = list.changesNoted() - notedBefore;
    // The generation and bounds go with the step, as they decide whether what was learnt about
    // this view's drawing still holds.
    list.add(DisplayList::Custom{view.weak_from_this(), view.displayGeneration(), bounds});
    for (const ViewPtr& subview : view.subviews()) {
        if (subview->isHidden()) continue;
        const Presented shown = presented(*subview);
        // Worked out before the recursion because the test below needs it; the same placement is
        // then handed on.
        const AffineTransform placed = toSuperview(*subview, shown);
        // Inside a view that clips, a subview wholly outside it cannot show (a list's rows
        // scrolled away), unless its shadow reaches in.
        if (layer.masksToBounds && subview->layer().shadowOpacity <= 0 &&
            !placed.apply(shown.bounds).intersects(bounds)) {
            // It may move in: only this view's recording would show that.
            if (animates(*subview)) list.wholeChangesAt(RunLoop::main().now());
            continue;
        }
        recordView(*subview, placed, list, looksOf);
    }
    const std::uint64_t beforeOverlay = list.changesNoted();
    looks::recordOverlay(view, look, bounds, list);
    ownChanges += list.changesNoted() - beforeOverlay;
    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
        // A stroke lies half on each side of its path, so the path is moved in by half the width
        // to keep the border's outer edge on the bounds. A width of 2 with radius 10 strokes a
        // path inset by 1 with radius 9.
        const double w = layer.borderWidth;
        list.add(DisplayList::Stroke{bounds.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2),
                                     layer.borderColor, w});
    }
    // The layer was begun inside the Save, so it must end before the Restore.
    if (group) list.add(DisplayList::EndLayer{});
    list.add(DisplayList::Restore{});
    // Comes after the Restore, so the part holds the whole balanced run of steps. Subviews have
    // marked theirs by then, so inner parts are marked before outer ones.
    if (ownChanges > 0) list.markLive(view.weak_from_this(), begin);
}

// The status bar's hours and minutes; the list notes when the minute turns.
std::string clockText(DisplayList& list) {
    const RunLoop& loop = RunLoop::main();
    const double now = loop.date().secondsSince1970;
    // Wall time gives the seconds left and the run loop's clock gives the moment. At 125 s the
    // next minute starts at (2 + 1) * 60 = 180, so the change is noted 55 s from now.
    list.wholeChangesAt(loop.now() + (std::floor(now / 60) + 1) * 60 - now);
    const auto seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Room for five characters and the closing zero; snprintf cuts off anything longer.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

void recordStatusBar(DisplayList& list) {
    Application& app = Application::shared();
    // Leaving here also means no minute change is noted, so a hidden clock asks for no frames.
    if (app.isStatusBarHidden()) return;
    const Color color =
        app.statusBarStyle() == StatusBarStyle::LightContent ? Color::whiteColor() : Color::black();
    TextSetting setting;
    setting.alignment = TextAlignment::Center;
    setting.wraps = false;
    looks::recordText(TextBlock(clockText(list), Font::boldSystem(12), color), app.statusBarFrame(),
                      setting, list);
}

// A key of the stand-in keyboard: its cap with its title in the middle.
void recordKey(const Keyboard::Key& key, DisplayList& list) {
    const bool character = key.kind == Keyboard::Key::Kind::Character;
    list.add(DisplayList::Fill{key.frame, 5,
                               character ? Color::whiteColor() : Color::rgb255(171, 178, 190)});
    std::string title;
    switch (key.kind) {
        case Keyboard::Key::Kind::Character:
            // A space would leave the cap blank, so the key is named by a word.
            title = key.text == " " ? "space" : key.text;
            break;
        case Keyboard::Key::Kind::Delete:
            title = "delete";
            break;
        case Keyboard::Key::Kind::Return:
            title = "return";
            break;
    }
    TextSetting setting;
    setting.alignment = TextAlignment::Center;
    setting.wraps = false;
    // The size follows the title's length in bytes: a lone letter gets 18 points, a word such as
    // "return" gets 12.
    looks::recordText(TextBlock(title, Font::system(title.size() == 1 ? 18 : 12), Color::black()),
                      key.frame, setting, list);
}

// A plain stand-in for the on-screen keyboard: the panel the layouts leave room for, with its
// keys (Keyboard::keys: three rows of letters, delete, the space bar and return).
void recordKeyboard(DisplayList& list) {
    const Keyboard& keyboard = Keyboard::sharedInstance();
    if (!keyboard.isVisible()) return;
    list.add(DisplayList::Fill{keyboard.frame(), 0, Color::rgb255(209, 212, 217)});
    for (const Keyboard::Key& key : keyboard.keys()) recordKey(key, list);
}

// Draws the shadow's shape in canvas pixels into an alpha-only surface and blurs it there. The
// colour is applied later, when the mask is painted.
ShadowMask makeShadowMask(const DisplayList::Shadow& shadow, const AffineTransform& device) {
    ShadowMask made{shadow, device, nullptr};
    // The root of the determinant is the mean scale of the transform, also when it turns or
    // mirrors. A blur of 10 on a canvas of scale 2 gives lround(10 * 2 / 2) = 10 pixels.
    const double deviceScale = std::sqrt(std::abs(device.a * device.d - device.b * device.c));
    const int blur = static_cast<int>(std::lround(shadow.blur * deviceScale / 2));
    // The offset is added before the device transform, so it turns and scales with the view.
    const Rect shape = shadow.rect.offsetBy(shadow.offset.width, shadow.offset.height);
    // Leaves room for the blur to spread: for 10 pixels the box grows by 31 on each side.
    const Rect box = device.apply(shape).insetBy(-3.0 * blur - 1, -3.0 * blur - 1);
    // Rounded down to a whole pixel, so the mask is later laid on the canvas without being
    // resampled.
    made.x0 = std::floor(box.x());
    made.y0 = std::floor(box.y());
    const int width = static_cast<int>(std::ceil(box.maxX()) - made.x0);
    const int height = static_cast<int>(std::ceil(box.maxY()) - made.y0);
    // Returns the entry without a mask, which paintShadow takes as nothing to paint.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return made;
    made.mask = cairo::SharedSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height),
                                     cairo_surface_destroy);
    {
        const cairo::ContextPtr maskContext{cairo_create(made.mask.get())};
        cairo_matrix_t m = cairo::toMatrix(device);
        // Moves the shape by the mask's corner, so that canvas pixel (x0, y0) becomes the mask's
        // (0, 0).
        m.x0 -= made.x0;
        m.y0 -= made.y0;
        cairo_set_matrix(maskContext.get(), &m);
        cairo::setPath(maskContext.get(), Path::roundedRect(shape, shadow.radius));
        cairo_fill(maskContext.get());
    }
    cairo::blurAlpha(made.mask.get(), blur);
    return made;
}

// Expects the context's matrix to be that of the shadowed view, since it is both part of the key
// and the way from the shadow's coordinates to pixels.
void paintShadow(cairo_t* cr, const DisplayList::Shadow& shadow, std::vector<ShadowMask>& made) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const AffineTransform device = cairo::fromMatrix(ctm);
    auto it = std::find_if(made.begin(), made.end(), [&](const ShadowMask& m) {
        return m.shadow == shadow && m.device == device;
    });
    if (it == made.end()) {
        constexpr std::size_t kKeptShadows = 32;
        // The list is in order of making, so the one made first goes, whether or not it was used
        // lately.
        if (made.size() >= kKeptShadows) made.erase(made.begin());
        made.push_back(makeShadowMask(shadow, device));
        // Adding to the vector may have moved its elements, so the iterator is found anew.
        it = made.end() - 1;
    }
    if (!it->mask) return;
    cairo_save(cr);
    // The mask is already in canvas pixels. The clip is not touched by the change of matrix and
    // still cuts the shadow.
    cairo_identity_matrix(cr);
    cairo::setColor(cr, shadow.color);
    cairo_mask_surface(cr, it->mask.get(), it->x0, it->y0);
    cairo_restore(cr);
}

// Joins the lambdas into one set of overloads for std::visit. A kind of step that no lambda takes
// is a compile error, so a new one cannot be forgotten in playSteps.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Runs `use` with a path of whole canvas pixels, the transform set aside meanwhile.
template <class Use>
void withPixelPath(cairo_t* cr, std::span<const PixelRect> rects, Use&& use) {
    // Cairo turns path points into canvas coordinates as they are added, so setting the matrix
    // back later does not move the path.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const PixelRect& r : rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    use();
    // The matrix is put back by hand because cairo_restore would also undo the clip that play()
    // sets inside `use`.
    cairo_set_matrix(cr, &m);
}

// Whole canvas pixels in one colour, through the current clip.
void fillPixels(BitmapContext& context, const std::vector<PixelRect>& pieces, const Color& color) {
    cairo_t* cr = BitmapContextAccess::cairo(context);
    withPixelPath(cr, pieces, [&] {
        cairo::setColor(cr, color);
        cairo_fill(cr);
    });
}

}  // namespace

// What the renderer keeps between frames. The maps are keyed by bare addresses, which can be used
// again once an object is gone, so each entry also has a weak pointer that is checked before the
// entry is trusted.
struct Renderer::Caches {
    struct Converted {
        std::weak_ptr<const Image> image;
        cairo::SurfacePtr surface;
    };
    // Whether a view's own drawing paints anything at this generation and rect: until either
    // changes it paints alike, and one that paints nothing gets no saved state and no clip.
    struct OwnDrawing {
        std::weak_ptr<const View> view;
        std::uint64_t generation;
        Rect rect;
        bool paintsNothing;
    };
    std::unordered_map<const Image*, Converted> pictures;
    std::unordered_map<const View*, OwnDrawing> ownDrawings;
    // Grows when a view turns out to paint nothing where that was not known, so a caller can
    // compare two readings to see whether placing again could help.
    std::uint64_t lessons = 0;
    ClassLooks looks;
    std::vector<ShadowMask> shadows;
    TextPainter text;
    // Where a view's own drawing is tried out before it is first placed.
    std::optional<BitmapContext> trial;
    // How many steps the last screen recorded: room for the next one's, made at once.
    std::size_t screenSteps = 0;

    // Pictures of images nobody holds any more go, and what is known of views that are gone.
    void forgetGone() {
        std::erase_if(pictures, [](const auto& entry) { return entry.second.image.expired(); });
        std::erase_if(ownDrawings, [](const auto& entry) { return entry.second.view.expired(); });
    }

    cairo_surface_t* surfaceFor(const ImagePtr& image) {
        auto it = pictures.find(image.get());
        // The address alone is not enough: a new image may sit where a dead one was. Its entry is
        // then overwritten below.
        if (it != pictures.end() && it->second.image.lock() == image)
            return it->second.surface.get();
        Converted converted{image, cairo::surfaceFromPixels(image->pixels())};
        // The map owns the surface; the pointer handed out holds until the entry is replaced or
        // erased.
        return (pictures[image.get()] = std::move(converted)).surface.get();
    }

    const OwnDrawing* known(const std::shared_ptr<const View>& view,
                            const DisplayList::Custom& custom) const {
        const auto it = ownDrawings.find(view.get());
        // Generation and rect must both match, so a redisplay or a change of bounds makes the view
        // unknown again.
        if (it == ownDrawings.end() || it->second.view.lock() != view ||
            it->second.generation != custom.generation || it->second.rect != custom.rect)
            return nullptr;
        return &it->second;
    }

    bool knownToDrawNothing(const std::shared_ptr<const View>& view,
                            const DisplayList::Custom& custom) const {
        const OwnDrawing* drawing = known(view, custom);
        return drawing && drawing->paintsNothing;
    }

    // A list placed before a view was found to paint nothing is worth placing again.
    void learn(const std::shared_ptr<const View>& view, const DisplayList::Custom& custom,
               bool paintsNothing) {
        // Not known counts as painting. Finding out that a new view does paint therefore leaves
        // the count alone, while finding that it paints nothing raises it.
        if (paintsNothing != knownToDrawNothing(view, custom)) ++lessons;
        ownDrawings[view.get()] = {view, custom.generation, custom.rect, paintsNothing};
    }

    // Whether the view's own drawing paints nothing, trying it out where nothing is painted
    // when it is not known yet: a first frame then passes over what the second would, such as
    // the blending of a translucent bar over views that draw nothing themselves.
    bool paintsNothing(const std::shared_ptr<const View>& view, const DisplayList::Custom& custom) {
        if (const OwnDrawing* drawing = known(view, custom)) return drawing->paintsNothing;
        if (!trial) trial = BitmapContextAccess::countingOnly();
        const std::size_t depth = BitmapContextAccess::depth(*trial);
        const std::uint64_t before = BitmapContextAccess::paintings(*trial);
        // This runs the view's drawing code while a list is being placed, so drawRect may be
        // called with nothing reaching the screen.
        view->drawRect(*trial, custom.rect);
        // Drops any states drawRect saved and did not restore, since the same context serves the
        // next trial.
        BitmapContextAccess::unwind(*trial, depth);
        const bool nothing = BitmapContextAccess::paintings(*trial) == before;
        learn(view, custom, nothing);
        return nothing;
    }
};

Renderer::Renderer() : caches_(std::make_unique<Caches>()) {}

Renderer::~Renderer() = default;

DisplayList Renderer::record(const View& view) const {
    DisplayList list;
    // Moves the corner of the bounds to (0, 0); the root's own center and transform are left out.
    const Rect b = Animation::presentationBounds(view);
    recordView(view, AffineTransform::translation(-b.x(), -b.y()), list, caches_->looks);
    // Its root stands otherwise than on the screen: its live parts are not recorded alone.
    if (!list.live().empty()) list.wholeChangesAt(RunLoop::main().now());
    return list;
}

bool Renderer::canRecordLivePartsOf(const DisplayList& screen) const {
    const std::optional<double> whole = screen.wholeChange();
    // Once the moment of a whole change has come, parts alone would leave something stale, such as
    // the clock, so everything must be recorded again.
    if (whole && RunLoop::main().now() >= *whole) return false;
    return std::ranges::none_of(screen.live(),
                                [](const DisplayList::Live& part) { return part.view.expired(); });
}

// Gives one list for each live part, in the same order. A view that is gone leaves an empty list,
// so the later ones keep their places.
std::vector<DisplayList> Renderer::recordLiveParts(const DisplayList& screen) const {
    std::vector<DisplayList> parts;
    parts.reserve(screen.live().size());
    for (const DisplayList::Live& part : screen.live()) {
        DisplayList& now = parts.emplace_back();
        if (const auto view = part.view.lock()) {
            recordView(*view, toSuperview(*view, presented(*view)), now, caches_->looks);
        }
    }
    return parts;
}

DisplayList Renderer::recordScreen() const {
    DisplayList list;
    list.reserve(caches_->screenSteps);
    // Later steps paint over earlier ones: black at the bottom, then the windows in their order,
    // the status bar and last the keyboard.
    list.add(DisplayList::Fill{Screen::main().bounds(), 0, Color::black()});
    for (const auto& window : Application::shared().windows()) {
        if (window->isHidden()) continue;
        recordView(*window, toSuperview(*window, presented(*window)), list, caches_->looks);
    }
    recordStatusBar(list);
    recordKeyboard(list);
    caches_->screenSteps = list.ops().size();
    return list;
}

// The context's transform comes first and its scale after: under an identity transform and a scale
// of 2, the point (10, 20) is pixel (20, 40).
AffineTransform Renderer::toPixels(const BitmapContext& context) {
    return context.currentTransform().concat(
        AffineTransform::scale(context.scale(), context.scale()));
}

// May run the drawing code of views not yet known, through paintsNothing().
PlacedList Renderer::place(DisplayList list, const AffineTransform& toPixels) const {
    return PlacedList(std::move(list), toPixels, paintsNothing());
}

std::vector<DisplayList::Replaced> Renderer::placeLiveParts(PlacedList& placed,
                                                            std::vector<DisplayList> parts) const {
    return placed.replaceLiveParts(std::move(parts), paintsNothing());
}

// Goes further than forgetGone: pictures of images still held elsewhere go too if the list does
// not show them. surfaceFor converts them again when they are next painted.
void Renderer::keepOnlyPicturesOf(const DisplayList& onScreen) {
    std::unordered_set<const Image*> shown;
    for (const DisplayList::Op& op : onScreen.ops()) {
        if (const auto* picture = std::get_if<DisplayList::Picture>(&op))
            shown.insert(picture->image.get());
    }
    std::erase_if(caches_->pictures,
                  [&](const auto& entry) { return !shown.contains(entry.first); });
}

std::size_t Renderer::picturesKept() const {
    return caches_->pictures.size();
}

std::uint64_t Renderer::lessonsLearnt() const {
    return caches_->lessons;
}

PlacedList::PaintsNothing Renderer::paintsNothing() const {
    // Captures a bare pointer to the caches, so the function must not be called after the renderer
    // is gone. A view that is gone counts as painting nothing.
    return [caches = caches_.get()](const DisplayList::Custom& custom) {
        const auto view = custom.view.lock();
        return !view || caches->paintsNothing(view, custom);
    };
}

void Renderer::play(const DisplayList& list, BitmapContext& context) {
    play(PlacedList::borrowing(list, toPixels(context), paintsNothing()), context);
}

void Renderer::play(const PlacedList& placed, BitmapContext& context) {
    playSteps(placed, context, {});
}

void Renderer::play(const PlacedList& placed, BitmapContext& context,
                    std::span<const PixelRect> only) {
    // Needed because playSteps takes an empty span to mean no limit: without this, a frame with
    // nothing to repaint would be painted whole.
    if (only.empty()) return;
    context.saveState();
    cairo_t* cr = BitmapContextAccess::cairo(context);
    // The clip keeps the pixels outside untouched, while handing `only` to playSteps saves the
    // work of steps that miss it.
    withPixelPath(cr, only, [&] { cairo_clip(cr); });
    playSteps(placed, context, only);
    context.restoreState();
}

void Renderer::playSteps(const PlacedList& placed, BitmapContext& context,
                         std::span<const PixelRect> only) {
    using L = DisplayList;
    caches_->forgetGone();
    const auto& ops = placed.list().ops();
    const auto& steps = placed.steps();
    // Edges that merely touch do not count: a box ending at x = 10 does not meet a rect starting
    // at 10.
    const auto shows = [&](const Rect& box) {
        if (box.isEmpty()) return false;
        if (only.empty()) return true;
        for (const PixelRect& r : only) {
            if (box.minX() < r.x + r.width && r.x < box.maxX() && box.minY() < r.y + r.height &&
                r.y < box.maxY())
                return true;
        }
        return false;
    };
    // The loop counts by index because ops and steps run in parallel and the handlers move `i` to
    // jump ahead.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const L::Op& op = ops[i];
        const PlacedList::Step& step = steps[i];
        std::visit(
            Overloaded{
                [&](const L::Save&) {
                    // A view that paints nothing where it is drawn is passed over whole.
                    if (!shows(step.box)) {
                        // The loop then adds one. With a Save whose end is 19, the next step
                        // played is 20, so neither the Save nor its Restore touches the context.
                        i = step.end;
                        return;
                    }
                    // Save and Restore each ask their own step, so the two must agree or the saved
                    // states fall out of balance.
                    if (step.needed) context.saveState();
                },
                [&](const L::Restore&) {
                    if (step.needed) context.restoreState();
                },
                [&](const L::Transform& t) { context.concat(t.transform); },
                [&](const L::Clip& c) { context.clipToRoundedRect(c.rect, c.radius); },
                [&](const L::BeginLayer& l) {
                    if (!shows(step.box)) {
                        // Jumps past the layer's end in the same way, so no layer is ended that
                        // was not begun.
                        i = step.end;
                        return;
                    }
                    context.beginTransparencyLayer(l.alpha);
                },
                [&](const L::EndLayer&) { context.endTransparencyLayer(); },
                [&](const L::Fill& f) {
                    if (!step.needed || !shows(step.box)) return;
                    // Null means the step keeps its own colour. The choice is made first because
                    // both ways of filling below use it.
                    const Color* opaque = placed.opaqueColourOf(i);
                    const Color& color = opaque ? *opaque : f.color;
                    // These pieces are in canvas pixels and go round the transform; without them
                    // the whole rounded rect is filled in the view's coordinates.
                    if (const auto* pieces = placed.visiblePartOf(i)) {
                        fillPixels(context, *pieces, color);
                        return;
                    }
                    context.fillPath(Path::roundedRect(f.rect, f.radius), color);
                },
                [&](const L::Stroke& s) {
                    if (!shows(step.box)) return;
                    context.strokePath(Path::roundedRect(s.rect, s.radius), s.color, s.width);
                },
                [&](const L::FillPath& f) {
                    if (shows(step.box)) context.fillPath(f.path, f.color);
                },
                [&](const L::StrokePath& s) {
                    if (shows(step.box)) context.strokePath(s.path, s.color, s.width);
                },
                [&](const L::Shadow& s) {
                    if (shows(step.box))
                        paintShadow(BitmapContextAccess::cairo(context), s, caches_->shadows);
                },
                [&](const L::Picture& p) {
                    // An image without pixels is turned away before surfaceFor would convert it.
                    if (!p.image || p.image->pixels().empty() || !shows(step.box)) return;
                    cairo::paintImage(BitmapContextAccess::cairo(context),
                                      caches_->surfaceFor(p.image), *p.image, p.rect,
                                      Interpolation::Bilinear);
                },
                [&](const L::Text& t) {
                    if (shows(step.box)) caches_->text.draw(context, t.piece);
                },
                [&](const L::Custom& c) {
                    if (!shows(step.box)) return;
                    const auto view = c.view.lock();
                    if (!view || caches_->knownToDrawNothing(view, c)) return;
                    // Taken before saveState, so the unwind below undoes that save, the clip and
                    // whatever drawRect left behind.
                    const std::size_t depth = BitmapContextAccess::depth(context);
                    const std::uint64_t before = BitmapContextAccess::paintings(context);
                    context.saveState();
                    context.clipToRect(c.rect);
                    view->drawRect(context, c.rect);
                    BitmapContextAccess::unwind(context, depth);
                    // Learnt from the real painting too, so a view found to paint nothing is
                    // skipped next time at the same generation and rect.
                    caches_->learn(view, c, BitmapContextAccess::paintings(context) == before);
                },
            },
            op);
    }
}

ImagePtr Renderer::snapshot(const View& view, double scale) {
    // The size comes from the model bounds, while record() takes the origin from the presented
    // ones.
    BitmapContext context(view.bounds().size, scale);
    play(record(view), context);
    return context.image();
}

// Records the screen afresh, status bar and keyboard included, and shares the caches with the
// frames on screen.
ImagePtr Renderer::screenshot(double scale) {
    BitmapContext context(Screen::main().bounds().size, scale);
    play(recordScreen(), context);
    return context.image();
}

}  // namespace sys
