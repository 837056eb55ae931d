#include "platform/uikit/PlacedList.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace sys {

namespace {

using L = DisplayList;

// A margin around every changed box: what a shape paints stays within the whole pixels its
// outline touches, this is for rounding alone.
constexpr int kMarginPixels = 1;
// Where two frames differ in more steps than this, the whole canvas is drawn again: comparing
// further would cost more than drawing.
constexpr int kMaxEdits = 256;
// More rectangles than this are merged into their bounding box.
constexpr std::size_t kMaxChangedRects = 12;
// A fill shows in pieces only while they are few.
constexpr std::size_t kMaxVisiblePieces = 8;

bool axisAligned(const AffineTransform& t) {
    return t.b == 0 && t.c == 0;
}

bool whole(double v) {
    return std::abs(v - std::round(v)) < 1e-6;
}

bool onPixelGrid(const Rect& r) {
    return whole(r.minX()) && whole(r.minY()) && whole(r.maxX()) && whole(r.maxY());
}

Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole pixels a box touches.
PixelRect outward(const Rect& r) {
    if (r.isEmpty()) return {};
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::ceil(r.maxX()) - x0),
            static_cast<int>(std::ceil(r.maxY()) - y0)};
}

// The whole pixels a box covers entirely.
PixelRect inward(const Rect& r) {
    if (r.isEmpty()) return {};
    const double x0 = std::ceil(r.minX()), y0 = std::ceil(r.minY());
    const double x1 = std::floor(r.maxX()), y1 = std::floor(r.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

bool intersects(const PixelRect& a, const PixelRect& b) {
    return !a.isEmpty() && !b.isEmpty() && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect clipped(const PixelRect& r, const PixelRect& to) {
    const int x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
    const int x1 = std::min(r.x + r.width, to.x + to.width);
    const int y1 = std::min(r.y + r.height, to.y + to.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The parts of `piece` outside `cut` (at most four rectangles).
void subtract(const PixelRect& piece, const PixelRect& cut, std::vector<PixelRect>& out) {
    if (!intersects(piece, cut)) {
        out.push_back(piece);
        return;
    }
    const int right = piece.x + piece.width, bottom = piece.y + piece.height;
    const int cutRight = cut.x + cut.width, cutBottom = cut.y + cut.height;
    const int top = std::max(piece.y, cut.y), low = std::min(bottom, cutBottom);
    if (cut.y > piece.y) out.push_back({piece.x, piece.y, piece.width, cut.y - piece.y});
    if (cutBottom < bottom) out.push_back({piece.x, cutBottom, piece.width, bottom - cutBottom});
    if (cut.x > piece.x) out.push_back({piece.x, top, cut.x - piece.x, low - top});
    if (cutRight < right) out.push_back({cutRight, top, right - cutRight, low - top});
}

template <class T>
void mix(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// How far a text's glyphs may reach past its box: pieces are squeezed to the box's width, but
// emboldening, slanting and accents reach a little beyond the metric's line. A shadow reaches
// as far from its offset box, and its blur 1.5 x its radius and a few pixels further.
Rect textReach(const PlacedText& piece) {
    const double size = std::max(piece.font.pointSize, piece.lineFontSize);
    const Rect glyphs = piece.box.insetBy(-(0.25 * size + 1), -(0.3 * size + 1));
    if (!piece.shadow) return glyphs;
    const double blur = 1.5 * std::max(piece.shadow->blurRadius, 0.0) + 3;
    const Rect shadow = glyphs.offsetBy(piece.shadow->offset.width, piece.shadow->offset.height)
                            .insetBy(-blur, -blur);
    const double minX = std::min(glyphs.minX(), shadow.minX());
    const double minY = std::min(glyphs.minY(), shadow.minY());
    return {minX, minY, std::max(glyphs.maxX(), shadow.maxX()) - minX,
            std::max(glyphs.maxY(), shadow.maxY()) - minY};
}

// Where a step can paint, in user space of its transform; none for steps that paint nothing.
std::optional<Rect> marks(const L::Op& op) {
    if (const auto* f = std::get_if<L::Fill>(&op)) return f->rect.standardized();
    if (const auto* s = std::get_if<L::Stroke>(&op))
        return s->rect.standardized().insetBy(-s->width / 2, -s->width / 2);
    if (const auto* f = std::get_if<L::FillPath>(&op)) return f->path.boundingBox();
    if (const auto* s = std::get_if<L::StrokePath>(&op))
        return s->path.boundingBox().insetBy(-s->width / 2, -s->width / 2);
    if (const auto* p = std::get_if<L::Picture>(&op)) return p->rect.standardized();
    if (const auto* t = std::get_if<L::Text>(&op)) return textReach(t->piece);
    if (const auto* c = std::get_if<L::Custom>(&op)) return c->rect.standardized();
    return std::nullopt;
}

// A picture drawn turned is painted whole with its edges filtered (cairo::paintImage): the
// filter reaches half a picture pixel past its rectangle, many points for a small picture
// drawn large. None for a picture drawn square, which is filled within its rectangle.
std::optional<Rect> turnedPictureReach(const L::Op& op, const AffineTransform& ctm) {
    const auto* p = std::get_if<L::Picture>(&op);
    if (!p || axisAligned(ctm) || !p->image || p->image->pixels().empty()) return std::nullopt;
    const Rect rect = p->rect.standardized();
    const double halfX = rect.width() / p->image->pixels().width / 2;
    const double halfY = rect.height() / p->image->pixels().height / 2;
    return rect.insetBy(-halfX, -halfY);
}

// A shadow's blurred reach, in canvas pixels (as the renderer paints it).
Rect shadowReach(const L::Shadow& shadow, const AffineTransform& device) {
    const double deviceScale = std::sqrt(std::abs(device.a * device.d - device.b * device.c));
    const auto blur = static_cast<double>(std::lround(shadow.blur * deviceScale / 2));
    const Rect shape = shadow.rect.offsetBy(shadow.offset.width, shadow.offset.height);
    return device.apply(shape).insetBy(-3 * blur - 1, -3 * blur - 1);
}

bool opensScope(const L::Op& op) {
    return std::holds_alternative<L::Save>(op) || std::holds_alternative<L::BeginLayer>(op);
}
bool closesScope(const L::Op& op) {
    return std::holds_alternative<L::Restore>(op) || std::holds_alternative<L::EndLayer>(op);
}

// What the comparison of two frames sees of a state step.
std::size_t stateHash(const L::Op& op) {
    std::size_t seed = op.index();
    if (const auto* t = std::get_if<L::Transform>(&op)) {
        for (const double v : {t->transform.a, t->transform.b, t->transform.c, t->transform.d,
                               t->transform.tx, t->transform.ty})
            mix(seed, v);
    } else if (const auto* c = std::get_if<L::Clip>(&op)) {
        for (const double v :
             {c->rect.x(), c->rect.y(), c->rect.width(), c->rect.height(), c->radius})
            mix(seed, v);
    } else if (const auto* l = std::get_if<L::BeginLayer>(&op)) {
        mix(seed, l->alpha);
    }
    return seed;
}

}  // namespace

PlacedList::PlacedList() : owned_(std::make_shared<DisplayList>()), list_(owned_.get()) {}

PlacedList::PlacedList(DisplayList list, const AffineTransform& toPixels,
                       const PaintsNothing& paintsNothing)
    : owned_(std::make_shared<DisplayList>(std::move(list))),
      list_(owned_.get()),
      toPixels_(toPixels) {
    place(paintsNothing);
}

PlacedList PlacedList::borrowing(const DisplayList& list, const AffineTransform& toPixels,
                                 const PaintsNothing& paintsNothing) {
    PlacedList placed;
    placed.owned_.reset();
    placed.list_ = &list;
    placed.toPixels_ = toPixels;
    placed.place(paintsNothing);
    return placed;
}

const Color* PlacedList::opaqueColourOf(std::size_t fill) const {
    const auto it = opaqueColours_.find(fill);
    return it == opaqueColours_.end() ? nullptr : &it->second;
}

const std::vector<PixelRect>* PlacedList::visiblePartOf(std::size_t fill) const {
    const auto it = visibleParts_.find(fill);
    return it == visibleParts_.end() ? nullptr : &it->second;
}

// What the walk over a list knows at each step.
struct PlacedList::Scope {
    AffineTransform ctm;
    std::optional<Rect> clip;  // canvas pixels; none: the whole canvas
    std::uint32_t state = 0;
    std::uint32_t opened = 0;  // the save or layer that began it
    bool changesState = false;
    Rect extent;
    bool exactClip = true;  // the clip keeps whole rectangles (as fillPlaces() tells)

    void clipBy(const L::Clip& by) {
        if (by.radius > 0 || !axisAligned(ctm)) exactClip = false;
        const Rect kept = ctm.apply(by.rect.standardized());
        clip = clip ? clip->intersection(kept) : kept;
    }
};

namespace {

// `top` laid over the opaque `ground`.
Color over(const Color& top, const Color& ground) {
    const double a = top.alpha;
    return Color::rgba(top.red * a + ground.red * (1 - a), top.green * a + ground.green * (1 - a),
                       top.blue * a + ground.blue * (1 - a));
}

}  // namespace

// Per fill: where it lies exactly, for the two fill passes. A fill qualifies when it is square,
// opaque or not, outside any layer, on an axis-aligned transform.
struct PlacedList::FillPlace {
    std::size_t index;
    Rect exact;  // canvas pixels, clip applied where the clip is a plain rectangle
    bool opaque;
    bool onGrid;
    Color color;
};

// The fills of a list with where they lie, walking the list's transforms and clips again.
std::vector<PlacedList::FillPlace> PlacedList::fillPlaces(const DisplayList& list,
                                                          const AffineTransform& toPixels) {
    struct State {
        AffineTransform ctm;
        std::optional<Rect> clip;  // pixels a rectangular clip keeps; empty: rounded or turned
        bool exactClip = true;
        int layers = 0;
    };
    std::vector<FillPlace> fills;
    std::vector<State> saved;
    State state{toPixels, std::nullopt, true, 0};
    const auto& ops = list.ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const L::Op& op = ops[i];
        if (opensScope(op)) {
            saved.push_back(state);
            if (std::holds_alternative<L::BeginLayer>(op)) ++state.layers;
        } else if (closesScope(op)) {
            if (saved.empty()) break;
            state = saved.back();
            saved.pop_back();
        } else if (const auto* t = std::get_if<L::Transform>(&op)) {
            state.ctm = t->transform.concat(state.ctm);
        } else if (const auto* c = std::get_if<L::Clip>(&op)) {
            if (c->radius > 0 || !axisAligned(state.ctm)) state.exactClip = false;
            const Rect kept = state.ctm.apply(c->rect.standardized());
            state.clip = state.clip ? state.clip->intersection(kept) : kept;
        } else if (const auto* f = std::get_if<L::Fill>(&op)) {
            if (state.layers > 0 || f->radius > 0 || !axisAligned(state.ctm) || !state.exactClip)
                continue;
            Rect exact = state.ctm.apply(f->rect.standardized());
            if (state.clip) exact = exact.intersection(*state.clip);
            fills.push_back({i, exact, f->color.alpha >= 1, onPixelGrid(exact), f->color});
        }
    }
    return fills;
}

// Where a walk over the list stands: the state at the step it comes to, the scopes it is in,
// and the node the next state step takes.
struct PlacedList::Walk {
    Scope current;
    std::vector<Scope> scopes;
    std::uint32_t node = 1;
};

bool PlacedList::placeSteps(std::size_t begin, std::size_t end, Walk& walk,
                            const PaintsNothing& paintsNothing, bool exactFillStops) {
    const auto& ops = list_->ops();
    Scope& current = walk.current;
    // A state step's node: a new one at the end of the list, or the one made for it before.
    const auto enter = [&](std::uint32_t op) {
        const Node node{current.state, op, nodes_[current.state].hash * 31 + stateHash(ops[op])};
        if (walk.node == nodes_.size()) {
            nodes_.push_back(node);
        } else {
            nodes_[walk.node] = node;
        }
        current.state = walk.node++;
    };
    for (auto i = static_cast<std::uint32_t>(begin); i < end; ++i) {
        const L::Op& op = ops[i];
        if (const auto* f = std::get_if<L::Fill>(&op);
            exactFillStops && f && f->radius <= 0 && axisAligned(current.ctm) && current.exactClip)
            return false;
        Step& step = steps_[i];
        step = Step{};
        step.state = current.state;
        scopeOf_[i] = current.opened;
        if (opensScope(op)) {
            walk.scopes.push_back(current);
            current.opened = i;
            current.changesState = false;
            current.extent = {};
            if (std::holds_alternative<L::BeginLayer>(op)) enter(i);
        } else if (closesScope(op)) {
            if (walk.scopes.empty()) return false;
            Step& opening = steps_[current.opened];
            opening.end = i;
            opening.box = current.extent;
            step.box = current.extent;
            opening.needed = step.needed = current.changesState;
            const Rect extent = current.extent;
            current = walk.scopes.back();
            walk.scopes.pop_back();
            current.extent = unite(current.extent, extent);
            step.state = current.state;
            scopeOf_[i] = current.opened;
        } else if (const auto* t = std::get_if<L::Transform>(&op)) {
            current.ctm = t->transform.concat(current.ctm);
            current.changesState = true;
            enter(i);
        } else if (const auto* c = std::get_if<L::Clip>(&op)) {
            current.clipBy(*c);
            current.changesState = true;
            enter(i);
        } else {
            std::optional<Rect> box;
            const auto* custom = std::get_if<L::Custom>(&op);
            if (custom && paintsNothing && paintsNothing(*custom)) {
                // nothing to place
            } else if (const auto* sh = std::get_if<L::Shadow>(&op)) {
                box = shadowReach(*sh, current.ctm);
            } else if (const std::optional<Rect> local = marks(op)) {
                box = current.ctm.apply(turnedPictureReach(op, current.ctm).value_or(*local));
            }
            if (box) {
                step.box = current.clip ? box->intersection(*current.clip) : *box;
                current.extent = unite(current.extent, step.box);
            }
        }
    }
    return true;
}

void PlacedList::place(const PaintsNothing& paintsNothing) {
    const auto& ops = list_->ops();
    steps_.assign(ops.size(), Step{});
    visibleParts_.clear();
    opaqueColours_.clear();
    scopeOf_.assign(ops.size(), kNoScope);
    stepsPlaced_ = ops.size();
    nodes_.assign(1, Node{0, 0, 0});
    Walk walk{{toPixels_, std::nullopt, 0, kNoScope, false, {}}, {}, 1};
    placeSteps(0, ops.size(), walk, paintsNothing, false);
    // Opened and never closed: its scope runs to the end.
    Scope& current = walk.current;
    while (!walk.scopes.empty()) {
        Step& opening = steps_[current.opened];
        opening.end = static_cast<std::uint32_t>(ops.size());
        opening.box = current.extent;
        const Rect extent = current.extent;
        current = walk.scopes.back();
        walk.scopes.pop_back();
        current.extent = unite(current.extent, extent);
    }
    std::vector<FillPlace> fills = fillPlaces(*list_, toPixels_);
    fillsOverDrawn_.clear();
    exactFills_.clear();
    for (const FillPlace& fill : fills) {
        exactFills_.push_back(fill.index);
        if (fill.onGrid && fill.color.alpha > 0)
            fillsOverDrawn_.emplace_back(fill.index, outward(fill.exact));
    }
    dropFillsEqualToWhatTheyCover(fills);
    dropFillsPaintedOver(fills);
}

bool PlacedList::canPlaceAlone(const std::vector<DisplayList>& parts) const {
    const auto& ops = list_->ops();
    const auto& live = list_->live();
    if (parts.size() != live.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t begin = live[i].begin, end = live[i].end;
        const auto& now = parts[i].ops();
        if (now.size() != end - begin || end > ops.size()) return false;
        if (i > 0 && begin < live[i - 1].end) return false;
        for (std::size_t k = 0; k < now.size(); ++k) {
            const L::Op& op = now[k];
            if (op.index() != ops[begin + k].index() || std::holds_alternative<L::BeginLayer>(op) ||
                std::holds_alternative<L::EndLayer>(op))
                return false;
        }
        if (begin == end) continue;
        // Its fills may be turned or rounded, not laid exactly: those take part in no other
        // fill's placing.
        const auto exact = std::lower_bound(exactFills_.begin(), exactFills_.end(), begin);
        if (exact != exactFills_.end() && *exact < end) return false;
        // In a layer, a part's reach is the layer's bounds, which frames compare.
        for (std::uint32_t n = steps_[begin].state; n != 0; n = nodes_[n].parent) {
            if (std::holds_alternative<L::BeginLayer>(ops[nodes_[n].op])) return false;
        }
        // What a fill drawn later covers is looked up among what was drawn before it.
        const PixelRect was = outward(reach(begin, end));
        for (const auto& [fill, covers] : fillsOverDrawn_) {
            if (fill >= end && intersects(covers, was)) return false;
        }
    }
    return true;
}

bool PlacedList::placeAlone(std::size_t begin, std::size_t end,
                            const PaintsNothing& paintsNothing) {
    const auto& ops = list_->ops();
    // The transform and clip the part starts under, from the states around it, and whether
    // that clip keeps whole rectangles (as fillPlaces() tells).
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = steps_[begin].state; n != 0; n = nodes_[n].parent) chain.push_back(n);
    Scope start{toPixels_, std::nullopt, steps_[begin].state, scopeOf_[begin], false, {}};
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
        const L::Op& op = ops[nodes_[*n].op];
        if (const auto* t = std::get_if<L::Transform>(&op)) {
            start.ctm = t->transform.concat(start.ctm);
        } else if (const auto* c = std::get_if<L::Clip>(&op)) {
            start.clipBy(*c);
        }
    }
    // The part's states are the nodes made for its steps, in order: made again in place.
    const auto node = std::lower_bound(nodes_.begin() + 1, nodes_.end(), begin,
                                       [](const Node& n, std::size_t op) { return n.op < op; });
    Walk walk{start, {}, static_cast<std::uint32_t>(node - nodes_.begin())};
    if (!placeSteps(begin, end, walk, paintsNothing, true)) return false;
    // The scopes around it reach what they did and what it reaches now.
    for (std::uint32_t s = scopeOf_[begin]; s != kNoScope; s = scopeOf_[s]) {
        steps_[s].box = unite(steps_[s].box, walk.current.extent);
        if (steps_[s].end < steps_.size()) steps_[steps_[s].end].box = steps_[s].box;
    }
    return true;
}

std::vector<DisplayList::Replaced> PlacedList::replaceLiveParts(
    std::vector<DisplayList> parts, const PaintsNothing& paintsNothing) {
    const bool alone = canPlaceAlone(parts);
    if (!owned_ || owned_.use_count() > 1) {
        owned_ = std::make_shared<DisplayList>(*list_);
        list_ = owned_.get();
    }
    std::vector<DisplayList::Replaced> replaced = owned_->replaceLiveParts(std::move(parts));
    if (!alone) {
        place(paintsNothing);
        return replaced;
    }
    stepsPlaced_ = 0;
    for (const DisplayList::Replaced& part : replaced) {
        if (part.begin == part.end) continue;  // a view that shows nothing now, nor did
        bool placed = placeAlone(part.begin, part.end, paintsNothing);
        stepsPlaced_ += part.end - part.begin;
        const PixelRect is = outward(reach(part.begin, part.end));
        for (const auto& [fill, covers] : fillsOverDrawn_) {
            if (fill >= part.end && intersects(covers, is)) placed = false;
        }
        if (!placed) {
            place(paintsNothing);
            return replaced;
        }
    }
    return replaced;
}

// A square opaque fill on whole pixels over the same colour, painted there by the last thing
// drawn in its place, changes no pixel. A translucent one over an opaque colour makes one
// opaque colour there (a bar over the screen's black): it is painted as that, and counts as
// opaque from then on.
void PlacedList::dropFillsEqualToWhatTheyCover(std::vector<FillPlace>& fills) {
    const auto& ops = list_->ops();
    std::vector<FillPlace*> placeOf(ops.size(), nullptr);
    for (FillPlace& fill : fills) placeOf[fill.index] = &fill;
    // What was drawn outside layers, in order (a layer counts as one drawing, its scope).
    struct Drawn {
        PixelRect box;
        const FillPlace* fill;
    };
    std::vector<Drawn> drawn;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const L::Op& op = ops[i];
        if (std::holds_alternative<L::BeginLayer>(op)) {
            drawn.push_back({outward(steps_[i].box), nullptr});
            i = steps_[i].end;
            continue;
        }
        if (steps_[i].box.isEmpty() || opensScope(op) || closesScope(op)) continue;
        FillPlace* fill = placeOf[i];
        if (fill && fill->onGrid && fill->color.alpha > 0) {
            const PixelRect area = outward(fill->exact);
            for (auto below = drawn.rbegin(); below != drawn.rend(); ++below) {
                if (!intersects(below->box, area)) continue;
                const FillPlace* under = below->fill;
                if (!under || !under->opaque || !inward(under->exact).contains(area)) break;
                if (!fill->opaque) {
                    fill->color = over(fill->color, under->color);
                    fill->opaque = true;
                    opaqueColours_[i] = fill->color;
                } else if (under->color == fill->color) {
                    steps_[i].needed = false;
                }
                break;
            }
            if (!steps_[i].needed) continue;
        }
        drawn.push_back({outward(steps_[i].box), fill});
    }
}

// Fills whose pixels later opaque fills paint over again (the screen's black behind the
// windows, a table's ground under its rows): dropped when wholly painted over, drawn only where
// they still show when that is a few pieces of whole pixels.
void PlacedList::dropFillsPaintedOver(const std::vector<FillPlace>& fills) {
    const auto& ops = list_->ops();
    std::vector<std::pair<std::size_t, PixelRect>> opaques;
    std::unordered_map<std::size_t, bool> onGrid;
    for (const FillPlace& fill : fills) {
        if (fill.opaque && steps_[fill.index].needed)
            opaques.emplace_back(fill.index, inward(fill.exact));
        onGrid.emplace(fill.index, fill.onGrid);
    }
    std::vector<PixelRect> left, next;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!std::holds_alternative<L::Fill>(ops[i]) || !steps_[i].needed) continue;
        const PixelRect box = outward(steps_[i].box);
        if (box.isEmpty()) continue;
        left.assign(1, box);
        for (const auto& [later, cut] : opaques) {
            if (later <= i) continue;
            next.clear();
            for (const PixelRect& piece : left) subtract(piece, cut, next);
            left.swap(next);
            if (left.empty()) break;
        }
        if (left.empty()) {
            steps_[i].needed = false;
            continue;
        }
        // Pieces of whole pixels show the fill exactly only where it lies on whole pixels.
        const auto grid = onGrid.find(i);
        const bool exact = grid != onGrid.end() && grid->second;
        if (!exact || left.size() > kMaxVisiblePieces || (left.size() == 1 && left[0] == box))
            continue;
        visibleParts_[i] = left;
    }
}

bool PlacedList::sameState(std::uint32_t mine, const PlacedList& other,
                           std::uint32_t theirs) const {
    while (mine != 0 && theirs != 0) {
        const Node& a = nodes_[mine];
        const Node& b = other.nodes_[theirs];
        if (a.hash != b.hash || list_->ops()[a.op] != other.list_->ops()[b.op]) return false;
        mine = a.parent;
        theirs = b.parent;
    }
    return mine == 0 && theirs == 0;
}

bool PlacedList::sameStep(std::size_t mine, const PlacedList& other, std::size_t theirs) const {
    const Step& a = steps_[mine];
    const Step& b = other.steps_[theirs];
    return a.box == b.box && list_->ops()[mine] == other.list_->ops()[theirs] &&
           sameState(a.state, other, b.state);
}

std::vector<std::uint32_t> PlacedList::comparedSteps() const {
    std::vector<std::uint32_t> compared;
    const auto& ops = list_->ops();
    for (std::uint32_t i = 0; i < ops.size(); ++i) {
        const L::Op& op = ops[i];
        // Saves and restores are seen through the states of the steps between them; a step
        // whose box is empty paints nothing, so it cannot matter.
        if (std::holds_alternative<L::Save>(op) || std::holds_alternative<L::Restore>(op)) continue;
        if (!steps_[i].box.isEmpty()) compared.push_back(i);
    }
    return compared;
}

namespace {

// The steps of each side that the shortest edit script between the two sequences leaves
// unmatched (Myers' algorithm); none when it needs more than kMaxEdits edits.
std::optional<std::pair<std::vector<bool>, std::vector<bool>>> unmatched(
    std::size_t n, std::size_t m, const std::function<bool(std::size_t, std::size_t)>& same) {
    const int N = static_cast<int>(n), M = static_cast<int>(m);
    const int maxD = std::min(N + M, kMaxEdits);
    const int offset = maxD + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= maxD && found < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            const auto at = [&](int kk) -> int& {
                return v[static_cast<std::size_t>(kk + offset)];
            };
            int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int y = x - k;
            while (x < N && y < M && same(static_cast<std::size_t>(x), static_cast<std::size_t>(y)))
                ++x, ++y;
            at(k) = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return std::nullopt;
    std::vector<bool> goneA(n, false), newB(m, false);
    int x = N, y = M;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& prev = trace[static_cast<std::size_t>(d)];
        const auto at = [&](int kk) { return prev[static_cast<std::size_t>(kk + offset)]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(prevK);
        const int prevY = prevX - prevK;
        while (x > prevX + (down ? 0 : 1) && y > prevY + (down ? 1 : 0)) --x, --y;
        if (down)
            newB[static_cast<std::size_t>(y - 1)] = true;
        else
            goneA[static_cast<std::size_t>(x - 1)] = true;
        x = prevX;
        y = prevY;
    }
    return std::pair{std::move(goneA), std::move(newB)};
}

// Overlapping or touching rectangles merged; past kMaxChangedRects, their bounding box.
std::vector<PixelRect> merged(std::vector<PixelRect> rects, const PixelRect& canvas) {
    for (PixelRect& r : rects) r = clipped(r, canvas);
    std::erase_if(rects, [](const PixelRect& r) { return r.isEmpty(); });
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < rects.size() && !changed; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const PixelRect grown{rects[i].x - 1, rects[i].y - 1, rects[i].width + 2,
                                      rects[i].height + 2};
                if (!intersects(grown, rects[j])) continue;
                rects[i] = bounding(rects[i], rects[j]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
                break;
            }
        }
    }
    if (rects.size() > kMaxChangedRects) {
        PixelRect all;
        for (const PixelRect& r : rects) all = bounding(all, r);
        rects.assign(1, all);
    }
    return rects;
}

}  // namespace

DisplayList PlacedList::takeList() {
    DisplayList list = owned_ && owned_.use_count() == 1 ? std::move(*owned_) : *list_;
    *this = PlacedList();
    return list;
}

Rect PlacedList::reach(std::size_t begin, std::size_t end) const {
    Rect box;
    for (std::size_t i = begin; i < end && i < steps_.size(); ++i) box = unite(box, steps_[i].box);
    return box;
}

namespace {

PixelRect withMargin(const Rect& box) {
    const PixelRect pixels = outward(box);
    return {pixels.x - kMarginPixels, pixels.y - kMarginPixels, pixels.width + 2 * kMarginPixels,
            pixels.height + 2 * kMarginPixels};
}

// The rectangles merged and clipped to the canvas; the whole canvas when they cover more than
// half of it (drawing it whole costs less than so much clipping).
std::vector<PixelRect> changedWithin(std::vector<PixelRect> rects, const PixelRect& canvas) {
    std::vector<PixelRect> result = merged(std::move(rects), canvas);
    std::int64_t area = 0;
    for (const PixelRect& r : result) area += r.area();
    if (area * 2 > canvas.area()) return {canvas};
    return result;
}

}  // namespace

std::vector<PixelRect> PlacedList::pixelsAround(const std::vector<Rect>& boxes, PixelRect canvas) {
    std::vector<PixelRect> rects;
    for (const Rect& box : boxes) {
        if (!box.isEmpty()) rects.push_back(withMargin(box));
    }
    return changedWithin(std::move(rects), canvas);
}

std::vector<PixelRect> PlacedList::changedPixels(const PlacedList& before, const PlacedList& after,
                                                 PixelRect canvas) {
    if (before.toPixels_ != after.toPixels_) return {canvas};
    if (*before.list_ == *after.list_) return {};
    const std::vector<std::uint32_t> a = before.comparedSteps();
    const std::vector<std::uint32_t> b = after.comparedSteps();
    const auto edits = unmatched(a.size(), b.size(), [&](std::size_t i, std::size_t j) {
        return before.sameStep(a[i], after, b[j]);
    });
    if (!edits) return {canvas};
    std::vector<PixelRect> rects;
    const auto add = [&](const PlacedList& side, const std::vector<std::uint32_t>& compared,
                         const std::vector<bool>& changed) {
        for (std::size_t i = 0; i < compared.size(); ++i) {
            // A layer's bound that differs changes its whole scope.
            if (changed[i]) rects.push_back(withMargin(side.steps_[compared[i]].box));
        }
    };
    add(before, a, edits->first);
    add(after, b, edits->second);
    return changedWithin(std::move(rects), canvas);
}

}  // namespace sys
