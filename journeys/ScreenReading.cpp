#include "journeys/ScreenReading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <variant>

#include "platform/uikit/DisplayList.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"

namespace journeys {
namespace {

using sys::AffineTransform;
using sys::DisplayList;
using sys::Point;
using sys::Rect;

// Text drawn fainter than this (its colour's and its groups' alpha together) is not read.
constexpr double kLeastLegibleOpacity = 0.25;
// A fill or picture at least this opaque hides what lies beneath it.
constexpr double kHidingOpacity = 0.9;
// Where a piece's glyphs are looked at: across its width, and down the body of its line (the
// line box holds leading above and below the glyphs).
constexpr double kColumns[] = {0.0, 0.25, 0.5, 0.75, 1.0};
constexpr double kRows[] = {0.3, 0.5, 0.7};
// How far in from a piece's ends its first and last looks fall, in points.
constexpr double kEndInset = 1.5;
// Fills thinner than this (a caret, a separator line) hide no text.
constexpr double kThinnestHiding = 3;

struct DrawState {
    AffineTransform ctm;
    Rect clip;
    double alpha = 1;
};

bool axisAligned(const AffineTransform& t) {
    return t.b == 0 && t.c == 0;
}

struct Piece {
    std::size_t op;
    Rect box;  // screen points
    Rect clip;
    double opacity;
    std::string text;
    bool legible = false;
};

// Something drawn over what came before it: an opaque fill, or a picture (opaque where its
// pixels are).
struct Cover {
    std::size_t op;
    Rect shown;   // screen points, clipped
    Rect placed;  // where the whole picture lands (pictures only)
    double radius = 0;
    sys::ImagePtr picture;
    double alpha = 1;

    bool hides(Point p) const {
        if (!shown.contains(p)) return false;
        if (!picture) {
            // A rounded corner leaves its corner square's outer part uncovered.
            const double r = std::min(radius, std::min(shown.width(), shown.height()) / 2);
            const double dx = std::max({shown.minX() + r - p.x, p.x - (shown.maxX() - r), 0.0});
            const double dy = std::max({shown.minY() + r - p.y, p.y - (shown.maxY() - r), 0.0});
            return dx * dx + dy * dy <= r * r;
        }
        const sys::PixelBuffer& pixels = picture->pixels();
        if (pixels.empty() || placed.isEmpty()) return false;
        const int x =
            std::clamp(static_cast<int>((p.x - placed.minX()) / placed.width() * pixels.width), 0,
                       pixels.width - 1);
        const int y =
            std::clamp(static_cast<int>((p.y - placed.minY()) / placed.height() * pixels.height), 0,
                       pixels.height - 1);
        return pixels.at(x, y)[3] / 255.0 * alpha >= kHidingOpacity;
    }
};

// The points of a piece a person must see to read it.
std::vector<Point> looksAt(const Rect& box) {
    std::vector<Point> points;
    const double inset = std::min(kEndInset, box.width() / 4);
    const double left = box.minX() + inset;
    const double width = std::max(0.0, box.width() - 2 * inset);
    for (const double row : kRows) {
        for (const double column : kColumns) {
            points.push_back({left + width * column, box.minY() + box.height() * row});
        }
    }
    return points;
}

// The text `view` holds as it would read drawn whole.
std::string heldText(const sys::View& view) {
    if (const auto* field = dynamic_cast<const sys::TextField*>(&view);
        field && field->text().empty()) {
        return field->placeholder();
    }
    return view.displayText();
}

std::string withoutSpaces(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') kept += c;
    }
    return kept;
}

bool sameLine(const Piece& a, const Piece& b) {
    return std::abs(a.box.minY() - b.box.minY()) < 0.5;
}

// The pieces of one view in drawing order, cut into the blocks of text it sets: a block goes on
// along its line (each piece where the one before ended) and down to the lines below.
std::vector<std::vector<const Piece*>> blocksOf(const std::vector<const Piece*>& pieces) {
    std::vector<std::vector<const Piece*>> blocks;
    for (const Piece* piece : pieces) {
        if (!blocks.empty()) {
            const Piece& last = *blocks.back().back();
            const bool along =
                sameLine(last, *piece) && std::abs(piece->box.minX() - last.box.maxX()) < 0.5;
            const bool below = piece->box.minY() >= last.box.maxY() - 0.5;
            if (along || below) {
                blocks.back().push_back(piece);
                continue;
            }
        }
        blocks.push_back({piece});
    }
    return blocks;
}

// A block reads as the view's text when all of it shows and nothing was cut; otherwise as its
// legible lines.
std::optional<std::string> readBlock(const std::vector<const Piece*>& block,
                                     const std::string& held) {
    std::string drawn;
    bool whole = true;
    for (const Piece* piece : block) {
        drawn += piece->text;
        whole = whole && piece->legible;
    }
    if (whole && withoutSpaces(drawn) == withoutSpaces(held)) return held;
    std::string read;
    bool any = false;
    for (std::size_t i = 0; i < block.size();) {
        std::size_t end = i;
        std::string line;
        bool legible = true;
        for (; end < block.size() && sameLine(*block[i], *block[end]); ++end) {
            line += block[end]->text;
            legible = legible && block[end]->legible;
        }
        if (legible) {
            if (any) read += '\n';
            read += line;
            any = true;
        }
        i = end;
    }
    if (!any) return std::nullopt;
    return read;
}

}  // namespace

ScreenReading::ScreenReading() {
    const DisplayList list = sys::Renderer().recordScreen();
    const auto& ops = list.ops();

    std::vector<Piece> pieces;
    std::vector<Cover> covers;
    // Each saved state with the view it is drawing (known once its own drawing is done) and
    // the pieces drawn in it that no view owns yet.
    struct Frame {
        DrawState saved;
        const sys::View* view = nullptr;
        std::vector<std::size_t> unowned;
    };
    std::vector<Frame> frames;
    std::vector<std::size_t> outsideViews;
    std::unordered_map<const sys::View*, std::vector<std::size_t>> owned;
    DrawState state{AffineTransform::identity(), sys::Screen::main().bounds(), 1};

    const auto own = [&](std::size_t piece) {
        if (frames.empty()) {
            outsideViews.push_back(piece);
        } else if (frames.back().view) {
            owned[frames.back().view].push_back(piece);
        } else {
            frames.back().unowned.push_back(piece);
        }
    };

    for (std::size_t i = 0; i < ops.size(); ++i) {
        const DisplayList::Op& op = ops[i];
        if (std::holds_alternative<DisplayList::Save>(op)) {
            frames.push_back({state, nullptr, {}});
        } else if (std::holds_alternative<DisplayList::Restore>(op)) {
            if (frames.empty()) break;
            Frame frame = std::move(frames.back());
            frames.pop_back();
            state = frame.saved;
            for (const std::size_t piece : frame.unowned) own(piece);
        } else if (const auto* t = std::get_if<DisplayList::Transform>(&op)) {
            state.ctm = t->transform.concat(state.ctm);
        } else if (const auto* c = std::get_if<DisplayList::Clip>(&op)) {
            state.clip = state.clip.intersection(state.ctm.apply(c->rect));
        } else if (const auto* l = std::get_if<DisplayList::BeginLayer>(&op)) {
            state.alpha *= l->alpha;
        } else if (const auto* f = std::get_if<DisplayList::Fill>(&op)) {
            const Rect shown = state.ctm.apply(f->rect).intersection(state.clip);
            if (axisAligned(state.ctm) && f->color.alpha * state.alpha >= kHidingOpacity &&
                std::min(shown.width(), shown.height()) >= kThinnestHiding) {
                covers.push_back({i, shown, {}, f->radius * std::abs(state.ctm.a), nullptr, 1});
            }
        } else if (const auto* p = std::get_if<DisplayList::Picture>(&op)) {
            if (axisAligned(state.ctm) && p->image) {
                const Rect placed = state.ctm.apply(p->rect);
                covers.push_back(
                    {i, placed.intersection(state.clip), placed, 0, p->image, state.alpha});
            }
        } else if (const auto* text = std::get_if<DisplayList::Text>(&op)) {
            pieces.push_back({i, state.ctm.apply(text->piece.box), state.clip,
                              state.alpha * text->piece.color.alpha, text->piece.text});
            own(pieces.size() - 1);
        } else if (const auto* custom = std::get_if<DisplayList::Custom>(&op)) {
            if (frames.empty()) continue;
            Frame& frame = frames.back();
            frame.view = custom->view.lock().get();
            for (const std::size_t piece : frame.unowned) owned[frame.view].push_back(piece);
            frame.unowned.clear();
        }
    }

    for (Piece& piece : pieces) {
        if (piece.opacity < kLeastLegibleOpacity || piece.box.isEmpty()) continue;
        std::vector<const Cover*> above;
        for (const Cover& cover : covers) {
            if (cover.op > piece.op && cover.shown.intersects(piece.box)) above.push_back(&cover);
        }
        piece.legible = std::ranges::all_of(looksAt(piece.box), [&](const Point& p) {
            return piece.clip.contains(p) &&
                   std::ranges::none_of(above, [&](const Cover* c) { return c->hides(p); });
        });
    }

    for (const std::size_t index : outsideViews) {
        if (pieces[index].legible) outsideViews_.push_back({pieces[index].box, pieces[index].text});
    }

    // Views in the order they draw their first text.
    std::vector<std::pair<std::size_t, const sys::View*>> drawingOrder;
    for (auto& [view, indices] : owned) {
        if (!view || indices.empty()) continue;
        std::ranges::sort(indices);
        drawingOrder.emplace_back(indices.front(), view);
    }
    std::ranges::sort(drawingOrder);
    for (const auto& [first, view] : drawingOrder) {
        std::vector<const Piece*> viewPieces;
        for (const std::size_t index : owned[view]) viewPieces.push_back(&pieces[index]);
        const std::string held = heldText(*view);
        for (const auto& block : blocksOf(viewPieces)) {
            if (auto read = readBlock(block, held)) {
                all_.push_back(*read);
                texts_[view].push_back(std::move(*read));
            }
        }
    }
}

const std::vector<std::string>& ScreenReading::textsOf(const sys::View& view) const {
    static const std::vector<std::string> none;
    const auto found = texts_.find(&view);
    return found == texts_.end() ? none : found->second;
}

bool ScreenReading::reads(const sys::View& view, const std::string& text) const {
    return std::ranges::find(textsOf(view), text) != textsOf(view).end();
}

}  // namespace journeys
