#include "platform/uikit/Renderer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>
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

namespace {

// What a view shows now: its model values, or where an animation presents it.
struct Presented {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha;
    std::optional<Color> background;
};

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
    const Point anchor{p.bounds.width() * view.layer().anchorPoint.x,
                       p.bounds.height() * view.layer().anchorPoint.y};
    const AffineTransform local =
        AffineTransform::translation(-p.bounds.x() - anchor.x, -p.bounds.y() - anchor.y);
    if (p.transform.isIdentity())
        return local.concat(AffineTransform::translation(p.center.x, p.center.y));
    return local.concat(p.transform).concat(AffineTransform::translation(p.center.x, p.center.y));
}

void recordView(const View& view, const AffineTransform& placement, DisplayList& list) {
    if (view.isHidden()) return;
    const Presented p = presented(view);
    if (!(p.alpha > 0.002)) return;
    const LayerStyle& layer = view.layer();
    const Rect bounds = p.bounds;
    const double radius = std::max(0.0, layer.cornerRadius);

    list.add(DisplayList::Save{});
    if (!placement.isIdentity()) list.add(DisplayList::Transform{placement});
    const bool group = p.alpha < 0.998;
    if (group) list.add(DisplayList::BeginLayer{p.alpha});
    if (layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0 && !layer.masksToBounds) {
        list.add(
            DisplayList::Shadow{bounds, radius,
                                layer.shadowColor.withAlpha(layer.shadowColor.alpha *
                                                            std::min(1.0, layer.shadowOpacity)),
                                layer.shadowOffset, std::max(0.0, layer.shadowRadius)});
    }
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
    looks::recordContent(view, bounds, list);
    list.add(DisplayList::Custom{view.weak_from_this(), view.displayGeneration(), bounds});
    for (const ViewPtr& subview : view.subviews()) {
        if (subview->isHidden()) continue;
        recordView(*subview, toSuperview(*subview, presented(*subview)), list);
    }
    looks::recordOverlay(view, bounds, list);
    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
        const double w = layer.borderWidth;
        list.add(DisplayList::Stroke{bounds.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2),
                                     layer.borderColor, w});
    }
    if (group) list.add(DisplayList::EndLayer{});
    list.add(DisplayList::Restore{});
}

std::string clockText() {
    const auto seconds = static_cast<std::time_t>(RunLoop::main().date().secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

void recordStatusBar(DisplayList& list) {
    Application& app = Application::shared();
    if (app.isStatusBarHidden()) return;
    const Color color =
        app.statusBarStyle() == StatusBarStyle::LightContent ? Color::whiteColor() : Color::black();
    TextSetting setting;
    setting.alignment = TextAlignment::Center;
    setting.wraps = false;
    looks::recordText(TextBlock(clockText(), Font::boldSystem(12), color), app.statusBarFrame(),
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

// Separable box blur of an A8 surface, three passes: close to a Gaussian.
void blurAlpha(cairo_surface_t* surface, int radius) {
    if (radius < 1) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> line(static_cast<std::size_t>(std::max(width, height)));
    const int window = 2 * radius + 1;
    auto pass = [&](unsigned char* start, int count, int step) {
        int sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += (k >= 0 && k < count) ? start[static_cast<std::ptrdiff_t>(k) * step] : 0;
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = static_cast<unsigned char>(sum / window);
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= start[static_cast<std::ptrdiff_t>(out) * step];
            if (in < count) sum += start[static_cast<std::ptrdiff_t>(in) * step];
        }
        for (int i = 0; i < count; ++i)
            start[static_cast<std::ptrdiff_t>(i) * step] = line[static_cast<std::size_t>(i)];
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            pass(data + static_cast<std::ptrdiff_t>(y) * stride, width, 1);
        for (int x = 0; x < width; ++x) pass(data + x, height, stride);
    }
    cairo_surface_mark_dirty(surface);
}

void paintShadow(cairo_t* cr, const DisplayList::Shadow& shadow) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const AffineTransform device = cairo::fromMatrix(ctm);
    const double deviceScale = std::sqrt(std::abs(device.a * device.d - device.b * device.c));
    const int blur = static_cast<int>(std::lround(shadow.blur * deviceScale / 2));
    const Rect shape = shadow.rect.offsetBy(shadow.offset.width, shadow.offset.height);
    const Rect box = device.apply(shape).insetBy(-3.0 * blur - 1, -3.0 * blur - 1);
    const double x0 = std::floor(box.x()), y0 = std::floor(box.y());
    const int width = static_cast<int>(std::ceil(box.maxX()) - x0);
    const int height = static_cast<int>(std::ceil(box.maxY()) - y0);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
    const cairo::SurfacePtr mask{cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)};
    {
        const cairo::ContextPtr maskContext{cairo_create(mask.get())};
        cairo_matrix_t m = ctm;
        m.x0 -= x0;
        m.y0 -= y0;
        cairo_set_matrix(maskContext.get(), &m);
        cairo::setPath(maskContext.get(), Path::roundedRect(shape, shadow.radius));
        cairo_fill(maskContext.get());
    }
    blurAlpha(mask.get(), blur);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo::setColor(cr, shadow.color);
    cairo_mask_surface(cr, mask.get(), x0, y0);
    cairo_restore(cr);
}

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The parts of `piece` outside `cut` (at most four rectangles).
void subtract(const Rect& piece, const Rect& cut, std::vector<Rect>& out) {
    if (!piece.intersects(cut)) {
        out.push_back(piece);
        return;
    }
    const double top = std::max(piece.minY(), cut.minY());
    const double bottom = std::min(piece.maxY(), cut.maxY());
    if (cut.minY() > piece.minY())
        out.push_back({piece.minX(), piece.minY(), piece.width(), cut.minY() - piece.minY()});
    if (cut.maxY() < piece.maxY())
        out.push_back({piece.minX(), cut.maxY(), piece.width(), piece.maxY() - cut.maxY()});
    if (cut.minX() > piece.minX())
        out.push_back({piece.minX(), top, cut.minX() - piece.minX(), bottom - top});
    if (cut.maxX() < piece.maxX())
        out.push_back({cut.maxX(), top, piece.maxX() - cut.maxX(), bottom - top});
}

// The fills whose every pixel later opaque fills paint over again: the screen's black behind the
// windows, a table's background under its rows. Only whole pixels of a square, opaque fill outside
// any transparency layer count as painted over; only fills are dropped, whatever else lies
// beneath is drawn as before.
std::vector<bool> paintedOverFills(const DisplayList& list, double scale) {
    using L = DisplayList;
    struct State {
        AffineTransform ctm;
        std::optional<Rect> clip;  // device pixels; none: the whole canvas
        int layers = 0;
    };
    const auto& ops = list.ops();
    std::vector<bool> dropped(ops.size(), false);
    std::vector<std::pair<std::size_t, Rect>> fills;    // device boxes, whole pixels outward
    std::vector<std::pair<std::size_t, Rect>> opaques;  // device rects, whole pixels inward
    std::vector<State> saved;
    State state{AffineTransform::scale(scale, scale), std::nullopt, 0};
    const auto axisAligned = [](const AffineTransform& t) { return t.b == 0 && t.c == 0; };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const L::Op& op = ops[i];
        if (std::holds_alternative<L::Save>(op)) {
            saved.push_back(state);
        } else if (std::holds_alternative<L::Restore>(op)) {
            if (saved.empty()) return dropped;
            state = saved.back();
            saved.pop_back();
        } else if (const auto* t = std::get_if<L::Transform>(&op)) {
            state.ctm = t->transform.concat(state.ctm);
        } else if (const auto* c = std::get_if<L::Clip>(&op)) {
            // A rounded clip surely keeps the rectangle inset by its radius.
            const Rect kept = axisAligned(state.ctm)
                                  ? state.ctm.apply(c->rect.insetBy(c->radius, c->radius))
                                  : Rect{};
            state.clip = state.clip ? state.clip->intersection(kept) : kept;
        } else if (std::holds_alternative<L::BeginLayer>(op)) {
            ++state.layers;
        } else if (std::holds_alternative<L::EndLayer>(op)) {
            --state.layers;
        } else if (const auto* f = std::get_if<L::Fill>(&op)) {
            const Rect box = state.ctm.apply(f->rect);
            const double x0 = std::floor(box.minX()), y0 = std::floor(box.minY());
            fills.emplace_back(
                i, Rect{x0, y0, std::ceil(box.maxX()) - x0, std::ceil(box.maxY()) - y0});
            if (state.layers == 0 && f->radius <= 0 && f->color.alpha >= 1 &&
                axisAligned(state.ctm)) {
                const Rect painted = state.clip ? box.intersection(*state.clip) : box;
                const double px0 = std::ceil(painted.minX()), py0 = std::ceil(painted.minY());
                const double px1 = std::floor(painted.maxX()), py1 = std::floor(painted.maxY());
                if (px1 > px0 && py1 > py0)
                    opaques.emplace_back(i, Rect{px0, py0, px1 - px0, py1 - py0});
            }
        }
    }
    std::vector<Rect> left, next;
    for (const auto& [index, box] : fills) {
        left.assign(1, box);
        for (const auto& [later, cut] : opaques) {
            if (later <= index) continue;
            next.clear();
            for (const Rect& piece : left) subtract(piece, cut, next);
            left.swap(next);
            if (left.empty()) break;
        }
        dropped[index] = left.empty();
    }
    return dropped;
}

}  // namespace

struct Renderer::Caches {
    struct Converted {
        std::weak_ptr<const Image> image;
        cairo::SurfacePtr surface;
    };
    std::unordered_map<const Image*, Converted> pictures;
    TextPainter text;

    // Pictures of images nobody holds any more go.
    void forgetGoneImages() {
        std::erase_if(pictures, [](const auto& entry) { return entry.second.image.expired(); });
    }

    cairo_surface_t* surfaceFor(const ImagePtr& image) {
        auto it = pictures.find(image.get());
        if (it != pictures.end() && it->second.image.lock() == image)
            return it->second.surface.get();
        Converted converted{image, cairo::surfaceFromPixels(image->pixels())};
        return (pictures[image.get()] = std::move(converted)).surface.get();
    }
};

Renderer::Renderer() : caches_(std::make_unique<Caches>()) {}

Renderer::~Renderer() = default;

DisplayList Renderer::record(const View& view) const {
    DisplayList list;
    const Rect b = Animation::presentationBounds(view);
    recordView(view, AffineTransform::translation(-b.x(), -b.y()), list);
    return list;
}

DisplayList Renderer::recordScreen() const {
    DisplayList list;
    list.add(DisplayList::Fill{Screen::main().bounds(), 0, Color::black()});
    for (const auto& window : Application::shared().windows()) {
        if (window->isHidden()) continue;
        recordView(*window, toSuperview(*window, presented(*window)), list);
    }
    recordStatusBar(list);
    recordKeyboard(list);
    return list;
}

void Renderer::play(const DisplayList& list, BitmapContext& context) {
    using L = DisplayList;
    caches_->forgetGoneImages();
    const std::vector<bool> paintedOver = paintedOverFills(list, context.scale());
    for (std::size_t i = 0; i < list.ops().size(); ++i) {
        if (paintedOver[i]) continue;
        const L::Op& op = list.ops()[i];
        std::visit(
            Overloaded{
                [&](const L::Save&) { context.saveState(); },
                [&](const L::Restore&) { context.restoreState(); },
                [&](const L::Transform& t) { context.concat(t.transform); },
                [&](const L::Clip& c) { context.clipToRoundedRect(c.rect, c.radius); },
                [&](const L::BeginLayer& l) { context.beginTransparencyLayer(l.alpha); },
                [&](const L::EndLayer&) { context.endTransparencyLayer(); },
                [&](const L::Fill& f) {
                    context.fillPath(Path::roundedRect(f.rect, f.radius), f.color);
                },
                [&](const L::Stroke& s) {
                    context.strokePath(Path::roundedRect(s.rect, s.radius), s.color, s.width);
                },
                [&](const L::FillPath& f) { context.fillPath(f.path, f.color); },
                [&](const L::StrokePath& s) { context.strokePath(s.path, s.color, s.width); },
                [&](const L::Shadow& s) { paintShadow(BitmapContextAccess::cairo(context), s); },
                [&](const L::Picture& p) {
                    if (!p.image || p.image->pixels().empty()) return;
                    cairo::paintImage(BitmapContextAccess::cairo(context),
                                      caches_->surfaceFor(p.image), *p.image, p.rect,
                                      Interpolation::Bilinear);
                },
                [&](const L::Text& t) { caches_->text.draw(context, t.piece); },
                [&](const L::Custom& c) {
                    const auto view = c.view.lock();
                    if (!view) return;
                    const std::size_t depth = BitmapContextAccess::depth(context);
                    context.saveState();
                    context.clipToRect(c.rect);
                    view->drawRect(context, c.rect);
                    BitmapContextAccess::unwind(context, depth);
                },
            },
            op);
    }
}

ImagePtr Renderer::snapshot(const View& view, double scale) {
    BitmapContext context(view.bounds().size, scale);
    play(record(view), context);
    return context.image();
}

ImagePtr Renderer::screenshot(double scale) {
    BitmapContext context(Screen::main().bounds().size, scale);
    play(recordScreen(), context);
    return context.image();
}

}  // namespace sys
