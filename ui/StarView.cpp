/*
 * Turns a list of words into coloured badges and places them once, while the view is being
 * constructed. The constructor first fills in the model's zeros, then runs one of two layouts,
 * which both get their badges from starViewWithIndex. The left-aligned layout stops at the first
 * badge that would pass the bottom of its inset area; the centred one makes the badges beforehand
 * and then splits them into rows. Both leave the height of their rows in height_. The last colour
 * used is shared between star views, so making a badge affects the next one elsewhere.
 */
#include "ui/StarView.h"

#include <cstdint>
#include <limits>

#include "platform/foundation/Random.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"
#include "ui/UIView_Frame.h"

namespace {

// The colour index of the badge made last, by any star view: the next badge differs from it.
int& lastColourIndex() {
    static int last = 0;
    // Runs once, on the first call, and registers a reset that puts the index back to 0.
    static const bool registered = (sys::TestReset::add([] { last = 0; }), true);
    (void)registered;
    return last;
}

int nextColourIndex() {
    int& last = lastColourIndex();
    // Starting from 0 means a random number is drawn only when the last colour was 0; after 1, 2
    // or 3 the result is 0 at once. A draw counts by its low two bits: 4 gives 0 and is drawn
    // again, 6 gives 2.
    int k = 0;
    while (k == last) k = static_cast<int>(sys::Random::uniform32() & 3u);
    last = k;
    return k;
}

}  // namespace

std::vector<std::string> StarView::wordsOf(const sys::Value& tags) {
    std::vector<std::string> words;
    if (const auto list = tags.asArray()) {
        for (const sys::Value& tag : *list) words.push_back(GlobalConfig::convertToString(tag));
    }
    return words;
}

StarView::StarView(sys::Rect frame, std::vector<std::string> contents,
                   std::shared_ptr<StarModel> starModel)
    : sys::View(frame), contents_(std::move(contents)), model_(std::move(starModel)) {
    if (!model_) model_ = std::make_shared<StarModel>();
    if (model_->opaque == 0) model_->opaque = 1.0;
    if (model_->interItemNumber == 0) {
        model_->interItemNumber =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    }
    if (model_->isCenter) {
        createCenterDisplayView();
    } else {
        createDisplayView();
    }
}

const char* StarView::starImageName(int colourIndex) {
    static constexpr const char* kNames[] = {"icon_star_blue", "icon_star_green",
                                             "icon_star_orange", "icon_star_purple"};
    return kNames[colourIndex & 3];
}

sys::Color StarView::stripColour(int colourIndex) {
    static const sys::Color kColours[] = {
        sys::Color::rgb255(0, 153, 255), sys::Color::rgb255(0, 204, 0),
        sys::Color::rgb255(253, 171, 151), sys::Color::rgb255(253, 102, 222)};
    return kColours[colourIndex & 3];
}

sys::ViewPtr StarView::starViewWithIndex(std::int64_t index) {
    // Refused before a colour is chosen, so a bad index leaves the shared colour as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= contents_.size()) return nullptr;
    const int k = nextColourIndex();
    const double side = model_->height;

    auto icon = std::make_shared<sys::ImageView>(sys::Rect{0, 0, side, side});
    icon->setImage(sys::Image::named(starImageName(k)));

    auto label = std::make_shared<sys::Label>();
    label->setText(contents_[static_cast<std::size_t>(index)]);
    label->setFont(sys::Font::system(model_->fontSize));
    label->setTextColor(sys::Color::whiteColor());
    label->setBackgroundColor(sys::Color::clear());
    label->sizeToFit();
    setX(*label, width(*icon));
    // Four points of room after the text: a 20-point word beside a 12-point star makes a 36-point
    // badge.
    setWidth(*label, width(*label) + 4);

    auto badge =
        std::make_shared<sys::View>(sys::Rect{0, 0, width(*icon) + width(*label), model_->height});
    badge->setBackgroundColor(sys::Color::clear());

    auto strip = std::make_shared<sys::View>(
        sys::Rect{right(*icon), 0, width(*badge) - width(*icon), model_->height});
    strip->setBackgroundColor(stripColour(k));
    strip->setAlpha(model_->opaque);

    // Added from back to front: the strip lies under the label, whose own background is clear.
    badge->addSubview(strip);
    badge->addSubview(icon);
    badge->addSubview(label);
    return badge;
}

void StarView::createDisplayView() {
    const StarModel& m = *model_;
    const sys::Rect own = frame();
    auto area = std::make_shared<sys::View>(
        sys::Rect{0, 0, own.width(), own.height()}.insetBy(m.edgeInsets));
    area->setBackgroundColor(sys::Color::clear());
    addSubview(area);

    const double areaWidth = width(*area);
    const double areaHeight = height(*area);
    double x = 0;
    double y = 0;
    std::uint64_t inRow = 0;
    std::size_t rows = 0;
    // The first row stands at 0, so -1 makes its first badge count as a new row.
    double lastRowY = -1;
    for (std::size_t i = 0; i < contents_.size(); ++i) {
        sys::ViewPtr badge = starViewWithIndex(static_cast<std::int64_t>(i));
        // A badge must end short of the area's edge: with 26-point badges and 5-point gaps the
        // third starts at 62 and ends at 88, so an area 88 wide wraps it.
        const double badgeWidth = width(*badge);
        // The first badge of a row always goes in, even when it is wider than the area.
        if (!(x == 0 || x + badgeWidth < areaWidth)) {
            x = 0;
            y += m.height + m.lineSpace;
            inRow = 0;
        }
        setOrigin(*badge, {x, y});
        // The badge tested here is dropped, though its colour has been used up.
        if (bottom(*badge) > areaHeight) break;
        area->addSubview(badge);
        starViews_.push_back(badge);
        // Rows are counted when a badge is placed at a new y, not on wrapping, so a wrap with
        // nothing placed after it adds no height.
        if (y != lastRowY) {
            ++rows;
            lastRowY = y;
        }
        if (++inRow >= m.interItemNumber) {
            x = 0;
            y = bottom(*badge) + m.lineSpace;
            inRow = 0;
        } else {
            x = right(*badge) + m.interItemSpace;
        }
    }
    // The last row brings its gap too: two rows of 12 with a gap of 4 give 32.
    height_ = static_cast<double>(rows) * (m.height + m.lineSpace);
}

void StarView::createCenterDisplayView() {
    const StarModel& m = *model_;
    const double ownWidth = frame().width();
    const double rowWidth = ownWidth - m.edgeInsets.left - m.edgeInsets.right;

    std::vector<sys::ViewPtr> pending;
    for (std::size_t i = 0; i < contents_.size(); ++i)
        pending.push_back(starViewWithIndex(static_cast<std::int64_t>(i)));

    std::size_t rows = 0;
    std::size_t next = 0;
    while (rows < kMaxCenteredRows && next < pending.size()) {
        auto row = std::make_shared<sys::View>(
            sys::Rect{0, static_cast<double>(rows) * (m.height + m.lineSpace), rowWidth, m.height});
        double x = 0;
        std::size_t placed = 0;
        for (; next < pending.size(); ++next) {
            const sys::ViewPtr& badge = pending[next];
            // A badge wider than a row takes a row of its own rather than never fitting.
            if (placed > 0 && x + width(*badge) > rowWidth) break;
            setX(*badge, x);
            row->addSubview(badge);
            x += width(*badge) + m.interItemSpace;
            ++placed;
        }
        // x includes the gap after the last badge: two badges of 26 with gaps of 5 give 62. The
        // width comes before the centring, which depends on it.
        setWidth(*row, x);
        setCenterX(*row, ownWidth / 2);
        addSubview(row);
        ++rows;
    }
    height_ = static_cast<double>(rows) * (m.height + m.lineSpace);
}
