/*
 * Shows a data source's rows in a scroll view, holding cells only for rows in the visible rect or
 * an extra requested one. Loading runs from readCounts through readHeights to updateGeometry,
 * which turn the answers of source and delegate into tops and heights; layoutRows then places
 * cells and section views from that geometry and recycles those that left. counts_, sections_ and
 * the cells have to describe the same data, so reloadNow and applyBatch renew them together. A
 * reload asked for during layout is put off through reloadPending_ until the current pass ends.
 */
#include "platform/uikit/TableView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace sys {
namespace {

// The platform's default section header and footer heights.
constexpr double kPlainSectionViewHeight = 22;
constexpr double kGroupedSectionViewHeight = 18;

std::string describeRow(const IndexPath& p) {
    return "row " + std::to_string(p.row) + " of section " + std::to_string(p.section);
}

// A zero-height row shows when its top edge is inside the rect.
bool rowIntersects(double top, double height, const Rect& rect) {
    // The comparisons are strict, so a row that only touches the rect's edge does not show: with
    // rows of 44, a rect from 44 to 88 shows row 1 alone.
    if (height > 0) return top < rect.maxY() && top + height > rect.minY();
    return top >= rect.minY() && top < rect.maxY();
}

// Clears a flag however the scope is left.
struct TableFlagScope {
    explicit TableFlagScope(bool& flag) : flag(flag) { flag = true; }
    ~TableFlagScope() { flag = false; }
    bool& flag;
};

}  // namespace

TableView::TableView() : TableView(Rect{}) {}

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainSectionViewHeight
                                                          : kGroupedSectionViewHeight),
      sectionFooterHeight_(sectionHeaderHeight_) {
    // A table follows a drag even when its rows do not fill it.
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    sourceChanged();
}

void TableView::delegateDidChange() {
    sourceChanged();
}

// Everything is asked for again on the next layout.
void TableView::sourceChanged() {
    loaded_ = false;
    cellsStale_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    metricsChanged();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    metricsChanged();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    metricsChanged();
}

void TableView::metricsChanged() {
    // Before the first load there is nothing to refresh, as loadData will read the new value.
    // Afterwards the delegate is asked for every height again.
    if (loaded_) readHeights();
    updateGeometry();
    setNeedsLayout();
}

void TableView::setTableHeaderView(ViewPtr view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height shifts all sections, so every top is computed anew.
    updateGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    updateGeometry();
    setNeedsLayout();
}

void TableView::setBackgroundView(ViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it behind everything; tile inserts cells at 1 while it exists.
        insertSubview(backgroundView_, 0);
    }
}

// ---- Reuse

void TableView::registerClass(CellFactory factory, const std::string& identifier) {
    // An empty factory has to be passed on as null. Wrapped in the lambda below, it would pass for
    // a real registration and fail when called.
    if (!factory) {
        reuse_.registerFactory(identifier, nullptr);
        return;
    }
    reuse_.registerFactory(identifier, [factory = std::move(factory), identifier] {
        auto cell = factory();
        if (cell) {
            cell->completeInit();
            // recycle later files the cell under this identifier, so it has to match the
            // registered one.
            cell->setReuseIdentifier(identifier);
        }
        return cell;
    });
}

void TableView::registerClassNamed(const std::string& className, const std::string& identifier) {
    registerClass([className] { return ClassRegistry::create<TableViewCell>(className); },
                  identifier);
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
    registerClass(
        [nibName]() -> std::shared_ptr<TableViewCell> {
            // The first table cell among the nib's views is used and the others are ignored.
            for (const ViewPtr& view : Nib::loadNibNamed(nibName)) {
                if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) return cell;
            }
            return nullptr;
        },
        identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    // A waiting cell is preferred to a new one. The result may be null, which the overload with an
    // index path turns into an exception.
    if (auto cell = reuse_.takeForReuse(identifier)) return cell;
    return reuse_.make(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    (void)indexPath;
    // Tested before looking for a waiting cell, so an identifier without a registration throws
    // even if such a cell could be reused.
    if (!reuse_.isRegistered(identifier)) {
        throw std::logic_error("unable to dequeue a cell with identifier \"" + identifier +
                               "\": register a class or nib for it");
    }
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        throw std::logic_error("the registration for \"" + identifier + "\" made no table cell");
    }
    return cell;
}

// ---- Data

void TableView::reloadData() {
    // Reloading at once would replace the geometry that tile is walking through. layoutRows picks
    // the flag up when the pass is over.
    if (inLayout_) {
        reloadPending_ = true;
        return;
    }
    reloadNow();
    setNeedsLayout();
}

void TableView::reloadNow() {
    // The row being confirmed is an index path into the old data, so it must not outlive the
    // reload.
    hideDeleteConfirmation();
    loadData();
    cellsStale_ = true;
    cells_.clearSelection();
}

void TableView::ensureLoaded() {
    if (!loaded_) loadData();
}

void TableView::loadData() {
    counts_ = readCounts();
    // Set before readHeights, whose delegate calls may ask the table for a row count; ensureLoaded
    // would otherwise start loading again from inside the load.
    loaded_ = true;
    readHeights();
    updateGeometry();
}

std::vector<std::int64_t> TableView::readCounts() {
    auto source = dataSource();
    if (!source) return {};
    // A negative count of sections or rows is taken as 0, and a table without a source has no
    // sections.
    const auto sections = std::max<std::int64_t>(0, source->numberOfSectionsInTableView(*this));
    std::vector<std::int64_t> counts(sections);
    for (std::int64_t s = 0; s < sections; ++s) {
        counts[s] = std::max<std::int64_t>(0, source->numberOfRowsInSection(*this, s));
    }
    return counts;
}

// Asks for all heights up front, which gives every row a known position before any cell exists. It
// sizes its arrays from counts_, so the counts must be current when it runs.
void TableView::readHeights() {
    auto source = dataSource();
    auto d = delegate();
    auto sectionViewHeight = [&](std::int64_t s, bool header) {
        double h = TableViewAutomaticDimension;
        if (d)
            h = header ? d->heightForHeaderInSection(*this, s)
                       : d->heightForFooterInSection(*this, s);
        // A delegate's answer of 0 or more wins, so 0 hides the view. Otherwise a grouped table
        // takes the standard height, while a plain one does so only for a section with a title and
        // gives the others 0.
        if (h >= 0) return h;
        const double standard = header ? sectionHeaderHeight_ : sectionFooterHeight_;
        if (style_ == TableViewStyle::Grouped) return standard;
        std::string title;
        if (source) {
            title = header ? source->titleForHeaderInSection(*this, s)
                           : source->titleForFooterInSection(*this, s);
        }
        return title.empty() ? 0.0 : standard;
    };
    sections_.assign(counts_.size(), {});
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        const auto section = static_cast<std::int64_t>(s);
        SectionGeometry& g = sections_[s];
        g.headerHeight = sectionViewHeight(section, true);
        g.rowHeights.resize(counts_[s]);
        for (std::int64_t r = 0; r < counts_[s]; ++r) {
            double h =
                d ? d->heightForRowAtIndexPath(*this, {section, r}) : TableViewAutomaticDimension;
            // A height of 0 is kept as it is; only a negative one falls back to rowHeight_.
            g.rowHeights[r] = h >= 0 ? h : rowHeight_;
        }
        g.footerHeight = sectionViewHeight(section, false);
    }
}

void TableView::updateGeometry() {
    // Remembered so that layoutRows can notice a change of width.
    geometryWidth_ = bounds().width();
    // Stacks everything from top to bottom. With a table header of 50, a section header of 22 and
    // two rows of 44, the rows start at 72 and 116 and the section footer at 160.
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (SectionGeometry& g : sections_) {
        g.headerTop = y;
        y += g.headerHeight;
        g.rowTops.resize(g.rowHeights.size());
        for (std::size_t r = 0; r < g.rowHeights.size(); ++r) {
            g.rowTops[r] = y;
            y += g.rowHeights[r];
        }
        g.footerTop = y;
        y += g.footerHeight;
        g.bottom = y;
    }
    // Has to follow the loop, because the table footer goes at the bottom of the last section.
    placeTableHeaderAndFooter();
    if (tableFooterView_) y += tableFooterView_->frame().height();
    setContentSize({geometryWidth_, y});
}

void TableView::placeTableHeaderAndFooter() {
    const double width = bounds().width();
    double y = 0;
    if (tableHeaderView_) {
        y = tableHeaderView_->frame().height();
        tableHeaderView_->setFrame({0, 0, width, y});
    }
    // Without sections the footer sits right below the table header.
    if (!sections_.empty()) y = sections_.back().bottom;
    if (tableFooterView_)
        tableFooterView_->setFrame({0, y, width, tableFooterView_->frame().height()});
}

std::int64_t TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<std::int64_t>(counts_.size());
}

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) {
    ensureLoaded();
    checkSection(section);
    return counts_[section];
}

// ---- Updates

void TableView::beginUpdates() {
    // Only the outermost call starts an empty batch; nested ones go on filling it.
    if (updateDepth_++ == 0) batch_ = ListUpdateBatch{};
}

void TableView::endUpdates() {
    // A call without a matching beginUpdates is ignored, and an inner one only lowers the depth.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    // Moved to a local because callbacks made while it is applied may open a new batch in batch_.
    const ListUpdateBatch batch = std::move(batch_);
    batch_ = ListUpdateBatch{};
    applyBatch(batch);
}

// Gives a single change its own begin and end. On its own it is applied at once; within an open
// batch it only joins the others, as the depth does not return to 0.
template <typename Fn>
void TableView::update(Fn record) {
    beginUpdates();
    record(batch_);
    endUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.insertItems(paths); });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.deleteItems(paths); });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.reloadItems(paths); });
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    update([&](ListUpdateBatch& b) { b.moveItem(from, to); });
}

void TableView::insertSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.insertSections(sections); });
}

void TableView::deleteSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.deleteSections(sections); });
}

void TableView::reloadSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation) {
    update([&](ListUpdateBatch& b) { b.reloadSections(sections); });
}

// Brings the table from the old counts to the new ones while keeping the cells of rows that
// survive. The data source must already hold the changed data when this runs, since its counts are
// read here and resolved together with the old counts and the batch.
void TableView::applyBatch(const ListUpdateBatch& batch) {
    hideDeleteConfirmation();
    if (!loaded_) {
        // Nothing was shown yet, so there is nothing to check the batch against.
        loadData();
        cellsStale_ = true;
        setNeedsLayout();
        return;
    }
    std::vector<std::int64_t> after = readCounts();
    const ListUpdateBatch::Mapping mapping = batch.resolve(counts_, after, "row");
    // In the middle of a layout the batch is resolved but not applied. The pending reload reads
    // everything again instead, and also clears the selection.
    if (inLayout_) {
        reloadPending_ = true;
        return;
    }
    // Cells of rows that stay are carried over to their new index paths, so the source is not
    // asked for them again.
    cells_.moveKept(ListUpdateBatch::keptRows(mapping), recycler());
    counts_ = std::move(after);
    readHeights();
    updateGeometry();
    // Section views are filed by section number, which the batch may have shifted. All are
    // dropped, and layoutRows makes those that show again.
    dropSectionViews();
    // The platform asks for the cells of rows coming into view while it animates the batch.
    layoutRows();
}

// ---- Layout

Rect TableView::visibleRect() const {
    return bounds();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutRows();
}

void TableView::contentOffsetDidChange() {
    // The delete button belongs to one row, and scrolling puts it away.
    hideDeleteConfirmation();
    // The extra rect lasts only until the content offset changes.
    extraRect_.reset();
    layoutRows();
}

void TableView::boundsSizeDidChange() {
    layoutRows();
}

void TableView::layoutRowsInRect(Rect rect) {
    // Kept after this call, so later layouts hold on to the cells in it as well.
    extraRect_ = rect;
    layoutRows();
}

void TableView::layoutRows() {
    // Delegate and source callbacks may end up here again, for example through visibleCells. The
    // pass already running does the work.
    if (inLayout_) return;
    // The flag is cleared even when the data source throws; left set, it would turn every later
    // layout into a no-op.
    TableFlagScope scope(inLayout_);
    ensureLoaded();
    // A data source may reload the table while it hands out a cell: lay out again after it.
    for (int pass = 0; pass < 4; ++pass) {
        // The content size and the table header and footer depend on the width, so they are
        // renewed before tiling.
        if (bounds().width() != geometryWidth_) updateGeometry();
        tile(visibleRect());
        // The limit of four passes keeps a source that reloads in each pass from holding the
        // layout for ever.
        if (!reloadPending_) break;
        reloadPending_ = false;
        // reloadData would only set the pending flag again here, because inLayout_ is still true.
        reloadNow();
    }
}

void TableView::tile(Rect rect) {
    if (cellsStale_) {
        // Old cells stay on screen until this point and are recycled just before new ones are
        // needed, so the source can reuse them in this pass.
        cells_.recycleAll(recycler());
        dropSectionViews();
        cellsStale_ = false;
    }
    // A set, so that a row lying in both rects is handled once.
    std::set<IndexPath> wanted;
    for (const IndexPath& p : indexPathsForRowsInRect(rect)) wanted.insert(p);
    if (extraRect_) {
        for (const IndexPath& p : indexPathsForRowsInRect(*extraRect_)) wanted.insert(p);
    }
    // Rows that left give up their cells before the source is asked for new ones, which lets
    // scrolling reuse them straight away.
    cells_.keepOnly(wanted, recycler());
    const double width = bounds().width();
    for (const IndexPath& path : wanted) {
        const SectionGeometry& g = sections_[path.section];
        const Rect frame{0, g.rowTops[path.row], width, g.rowHeights[path.row]};
        // A cell already shown is only moved; neither the source nor the delegate hears of it.
        if (auto shown = cells_.find(path)) {
            shown->setFrame(frame);
            continue;
        }
        auto cell = cellFromDataSource(path);
        // Reloaded while handing the cell out: the rows left may be gone; start again.
        if (reloadPending_) return recycle(cell);
        reuse_.forget(cell->reuseIdentifier(), cell.get());
        cell->setFrame(frame);
        // Cells go in at the bottom, just above a background view, so that section views and the
        // delete button, which are added on top, cover them.
        insertSubview(cell, backgroundView_ ? 1 : 0);
        cell->setEditing(editing_);
        // Added before the delegate is told, so that it can already look the cell up by its index
        // path.
        cells_.add(path, cell);
        if (auto d = delegate()) d->willDisplayCell(*this, *cell, path);
        // Comes after the delegate's call, so that changes made there are laid out before the cell
        // shows.
        cell->layoutIfNeeded();
    }
    tileSectionViews(rect);
    // Following the bounds keeps the background in place while the rows scroll over it.
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void TableView::tileSectionViews(Rect rect) {
    const double width = bounds().width();
    // The edges that section views stick to lie inside the content insets.
    const double visibleTop = contentOffset().y + contentInset().top;
    const double visibleBottom = contentOffset().y + bounds().height() - contentInset().bottom;
    const bool floating = style_ == TableViewStyle::Plain;
    auto shows = [&](const Rect& span) {
        return span.intersects(rect) || (extraRect_ && span.intersects(*extraRect_));
    };
    auto place = [&](std::map<std::int64_t, ViewPtr>& views, std::int64_t s, bool header,
                     double height, double y) {
        auto it = views.find(s);
        // A height of 0 is also how the loop below asks for a view to be removed.
        if (height <= 0 || !shows({0, y, width, height})) {
            if (it == views.end()) return;
            if (it->second) it->second->removeFromSuperview();
            views.erase(it);
            return;
        }
        // A null view is stored too, so a section without one does not cause the delegate and
        // source to be asked again on every scroll step.
        if (it == views.end()) it = views.emplace(s, makeSectionView(s, header)).first;
        if (!it->second) return;
        it->second->setFrame({0, y, width, height});
        // Added only when it is not a subview yet, since this runs with each scroll step.
        if (it->second->superview().get() != this) addSubview(it->second);
    };
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const SectionGeometry& g = sections_[i];
        const auto s = static_cast<std::int64_t>(i);
        const Rect span{0, g.headerTop, width, g.bottom - g.headerTop};
        // Plain-style section views stick to the visible edges while their section shows.
        double headerY = g.headerTop;
        double footerY = g.footerTop;
        if (floating) {
            // For a section from 100 to 400 with a header of 22, a visible top of 200 puts the
            // header at 200. A visible top of 390 leaves it at 378, where the section's end pushes
            // it out of view.
            headerY = std::max(g.headerTop, std::min(visibleTop, g.bottom - g.headerHeight));
            // The mirror case: with a footer of 22 at 378 and a visible bottom of 300, the footer
            // sits at 278, but it does not rise above the lower edge of the header's own place.
            footerY = std::min(g.footerTop, std::max(visibleBottom - g.footerHeight,
                                                     g.headerTop + g.headerHeight));
        }
        const bool sectionShows = shows(span);
        place(headerViews_, s, true, sectionShows ? g.headerHeight : 0, headerY);
        place(footerViews_, s, false, sectionShows ? g.footerHeight : 0, footerY);
    }
}

// Takes the delegate's view if it gives one, else builds a label from the source's title. Null
// means that the section has nothing to show.
ViewPtr TableView::makeSectionView(std::int64_t section, bool header) {
    if (auto d = delegate()) {
        ViewPtr view = header ? d->viewForHeaderInSection(*this, section)
                              : d->viewForFooterInSection(*this, section);
        if (view) return view;
    }
    auto source = dataSource();
    if (!source) return nullptr;
    const std::string title = header ? source->titleForHeaderInSection(*this, section)
                                     : source->titleForFooterInSection(*this, section);
    if (title.empty()) return nullptr;
    auto view = std::make_shared<View>();
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(header ? Font::boldSystem(17) : Font::system(13));
    label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->addSubview(label);
    const Rect rect = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
    // The container is sized before the label gets its frame. From there the autoresizing mask
    // stretches the label whenever place sets a new width.
    view->setFrame({0, 0, rect.width(), rect.height()});
    label->setFrame({TableViewCell::kMargin, 0,
                     std::max(0.0, rect.width() - 2 * TableViewCell::kMargin), rect.height()});
    return view;
}

void TableView::dropSectionViews() {
    for (auto* views : {&headerViews_, &footerViews_}) {
        for (auto& [s, view] : *views) {
            if (view) view->removeFromSuperview();
        }
        views->clear();
    }
}

std::shared_ptr<TableViewCell> TableView::cellFromDataSource(const IndexPath& indexPath) {
    auto source = dataSource();
    auto cell = source ? source->cellForRowAtIndexPath(*this, indexPath) : nullptr;
    // A missing cell ends the layout with an exception instead of leaving a gap.
    if (!cell) {
        throw std::logic_error("the table's data source returned no cell for " +
                               describeRow(indexPath));
    }
    return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    reuse_.enqueue(cell->reuseIdentifier(), cell);
}

// The callback captures this, so it must not be kept beyond the table's lifetime.
ListCells<TableViewCell>::Recycle TableView::recycler() {
    return [this](const std::shared_ptr<TableViewCell>& cell) { recycle(cell); };
}

// ---- Geometry

void TableView::checkSection(std::int64_t section) const {
    if (section < 0 || section >= static_cast<std::int64_t>(counts_.size())) {
        throw std::out_of_range("section " + std::to_string(section) + " is outside the table (" +
                                std::to_string(counts_.size()) + " sections)");
    }
}

void TableView::checkIndexPath(const IndexPath& indexPath) const {
    // The section has to be checked first, because it indexes counts_ below.
    checkSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= counts_[indexPath.section]) {
        throw std::out_of_range(describeRow(indexPath) + " is outside the table (" +
                                std::to_string(counts_[indexPath.section]) + " rows)");
    }
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    checkIndexPath(indexPath);
    const SectionGeometry& g = sections_[indexPath.section];
    return {0, g.rowTops[indexPath.row], bounds().width(), g.rowHeights[indexPath.row]};
}

Rect TableView::rectForHeaderInSection(std::int64_t section) {
    ensureLoaded();
    checkSection(section);
    const SectionGeometry& g = sections_[section];
    return {0, g.headerTop, bounds().width(), g.headerHeight};
}

Rect TableView::rectForFooterInSection(std::int64_t section) {
    ensureLoaded();
    checkSection(section);
    const SectionGeometry& g = sections_[section];
    return {0, g.footerTop, bounds().width(), g.footerHeight};
}

Rect TableView::rectForSection(std::int64_t section) {
    ensureLoaded();
    checkSection(section);
    const SectionGeometry& g = sections_[section];
    return {0, g.headerTop, bounds().width(), g.bottom - g.headerTop};
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(Rect rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    // A table without any area finds no rows, and so asks for no cells.
    if (rect.width() <= 0 || rect.height() <= 0) return out;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const SectionGeometry& g = sections_[s];
        // A section ending exactly at the rect's top is not skipped, since a zero-height row may
        // lie on that edge; rowIntersects decides.
        if (g.bottom < rect.minY() || g.headerTop >= rect.maxY()) continue;
        const auto rows = static_cast<std::int64_t>(g.rowTops.size());
        // Row ends never decrease: skip the rows that end above the rect.
        std::int64_t r = std::partition_point(g.rowTops.begin(), g.rowTops.end(),
                                              [&](const double& top) {
                                                  // The predicate receives a reference into rowTops,
                                                  // so the distance from the first element is the row
                                                  // number, which finds the matching height. With rows
                                                  // of 44 and a rect starting at 100, rows 0 and 1 end
                                                  // at 44 and 88 and are skipped, so the walk starts
                                                  // at row 2.
                                                  const auto i = &top - g.rowTops.data();
                                                  return top + g.rowHeights[i] < rect.minY();
                                              }) -
                         g.rowTops.begin();
        for (; r < rows && g.rowTops[r] < rect.maxY(); ++r) {
            if (rowIntersects(g.rowTops[r], g.rowHeights[r], rect)) {
                out.push_back({static_cast<std::int64_t>(s), r});
            }
        }
    }
    return out;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    // Probes a strip 0.5 high and then tests the point itself, because the strip can reach into
    // the next row. With rows of 44, y = 43.8 finds rows 0 and 1, and only row 0 contains it. A
    // zero-height row is never returned.
    for (const IndexPath& p : indexPathsForRowsInRect({0, point.y, bounds().width(), 0.5})) {
        const SectionGeometry& g = sections_[p.section];
        if (point.y >= g.rowTops[p.row] && point.y < g.rowTops[p.row] + g.rowHeights[p.row]) {
            return p;
        }
    }
    return std::nullopt;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    const Rect row = rectForRowAtIndexPath(indexPath);
    const EdgeInsets inset = contentInset();
    const double viewHeight = bounds().height();
    const Point offset = contentOffset();
    // None scrolls as little as needed: a row cut off above goes to the top edge, one cut off
    // below to the bottom edge, and one in full view stays where it is.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < offset.y + inset.top) {
            position = TableViewScrollPosition::Top;
        } else if (row.maxY() > offset.y + viewHeight - inset.bottom) {
            position = TableViewScrollPosition::Bottom;
        } else {
            return;
        }
    }
    double y = offset.y;
    switch (position) {
        case TableViewScrollPosition::Top:
            y = row.minY() - inset.top;
            break;
        case TableViewScrollPosition::Middle:
            // Centres the row between the insets: without insets, a row centred on 600 in a view
            // 400 high gives an offset of 400.
            y = row.midY() - inset.top - (viewHeight - inset.top - inset.bottom) / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = row.maxY() - viewHeight + inset.bottom;
            break;
        case TableViewScrollPosition::None:
            break;
    }
    // Rows near either end may not reach the requested position, because the offset is clamped.
    setContentOffset(clampedContentOffset({offset.x, y}), animated);
}

// ---- What shows

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    // Laying out first makes the answer cover changes still waiting for a layout. Called during a
    // layout, this reports the cells placed so far.
    layoutRows();
    return cells_.indexPaths();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutRows();
    return cells_.cells();
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    layoutRows();
    return cells_.find(indexPath);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    return cells_.indexPathOf(cell);
}

ViewPtr TableView::headerViewForSection(std::int64_t section) {
    layoutRows();
    auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

ViewPtr TableView::footerViewForSection(std::int64_t section) {
    layoutRows();
    auto it = footerViews_.find(section);
    return it == footerViews_.end() ? nullptr : it->second;
}

// ---- Selection and editing

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    checkIndexPath(indexPath);
    // The delegate is neither asked nor told here; selectRow is the path that does both.
    cells_.select(indexPath, allowsMultipleSelection_);
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(indexPath, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    (void)animated;
    cells_.deselect(indexPath);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() {
    return cells_.firstSelected();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() {
    return cells_.selected();
}

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Reaches only the cells that exist now; tile passes editing_ to those that come later.
    for (const auto& [path, cell] : cells_.visible()) cell->setEditing(editing, animated);
}

bool TableView::selectionAllowedNow() const {
    return allowsSelection_ && (!editing_ || allowsSelectionDuringEditing_);
}

// Handles a tap on a row. The delegate may refuse it by returning nothing, or name another row to
// select in its place.
bool TableView::selectRow(const IndexPath& indexPath) {
    ensureLoaded();
    checkIndexPath(indexPath);
    if (!selectionAllowedNow()) return false;
    auto d = delegate();
    const std::optional<IndexPath> target =
        d ? d->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target) return false;
    // The delegate can return any index path, so its answer is checked like the caller's.
    checkIndexPath(*target);
    return cells_.tap(
        *target, allowsMultipleSelection_,
        [&](const IndexPath& p) {
            if (d) d->didSelectRowAtIndexPath(*this, p);
        },
        [&](const IndexPath& p) {
            if (d) d->didDeselectRowAtIndexPath(*this, p);
        });
}

bool TableView::commitEditingStyleForRow(const IndexPath& indexPath) {
    ensureLoaded();
    checkIndexPath(indexPath);
    auto source = dataSource();
    // The source can veto first; then the delegate picks the style, with Delete standing in when
    // there is no delegate.
    if (!source || !source->canEditRowAtIndexPath(*this, indexPath)) return false;
    auto d = delegate();
    const TableViewCellEditingStyle style =
        d ? d->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
    if (style == TableViewCellEditingStyle::None) return false;
    // The row is not removed here: changing the data and telling the table about it is left to the
    // source.
    source->commitEditingStyle(*this, style, indexPath);
    return true;
}

bool TableView::reorderRow(const IndexPath& from, const IndexPath& to) {
    ensureLoaded();
    checkIndexPath(from);
    checkSection(to.section);
    // Dropped into another section, a row may also land after that section's last row.
    const std::int64_t limit = counts_[to.section] - (to.section == from.section ? 1 : 0);
    if (to.row < 0 || to.row > limit) {
        throw std::out_of_range(describeRow(to) + " is not a place the row can move to");
    }
    auto source = dataSource();
    // A move that is not allowed gives false, whereas an impossible position has already thrown
    // above.
    if (!editing_ || from == to || !source || !source->canMoveRowAtIndexPath(*this, from)) {
        return false;
    }
    // The source moves its data first, because the update that follows reads the row counts again.
    source->moveRowAtIndexPath(*this, from, to);
    moveRowAtIndexPath(from, to);
    return true;
}

// ---- A finger on the rows

bool TableView::canTap(const IndexPath& indexPath) {
    auto d = delegate();
    return selectionAllowedNow() && (!d || d->shouldHighlightRowAtIndexPath(*this, indexPath));
}

void TableView::touchesBegan(const std::vector<Touch>& touches) {
    if (confirmingRow_) {
        // The first touch after a swipe only puts the delete button away.
        hideDeleteConfirmation();
        // The predicate refuses every row, so this touch cannot start a selection.
        if (tap_.began(touches, *this, [](const IndexPath&) { return false; })) return;
    } else if (tap_.began(touches, *this, [this](const IndexPath& p) { return canTap(p); })) {
        return;
    }
    // A touch that tap_ does not take goes to the scroll view, here and in the three handlers
    // below.
    ScrollView::touchesBegan(touches);
}

void TableView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tap_.moved(touches)) ScrollView::touchesMoved(touches);
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    const auto select = [this](const IndexPath& p) { selectRow(p); };
    const auto swipe = [this](const IndexPath& p) {
        if (offersSwipeToDelete(p)) showDeleteConfirmation(p);
    };
    if (!tap_.ended(touches, *this, select, swipe)) ScrollView::touchesEnded(touches);
}

void TableView::touchesCancelled(const std::vector<Touch>& touches) {
    if (!tap_.cancelled()) ScrollView::touchesCancelled(touches);
}

// ---- Swipe to delete

bool TableView::offersSwipeToDelete(const IndexPath& indexPath) {
    auto source = dataSource();
    // The button is offered only when the table is not in editing mode and the source both
    // implements the commit and allows editing this row.
    if (editing_ || !source || !source->implementsCommitEditingStyle() ||
        !source->canEditRowAtIndexPath(*this, indexPath))
        return false;
    auto d = delegate();
    return !d ||
           d->editingStyleForRowAtIndexPath(*this, indexPath) == TableViewCellEditingStyle::Delete;
}

void TableView::showDeleteConfirmation(const IndexPath& indexPath) {
    constexpr double kButtonWidth = 74;
    auto d = delegate();
    const Rect row = rectForRowAtIndexPath(indexPath);
    // The button covers the row's right end at full height: in a table 320 wide it starts at 320 -
    // 74 = 246.
    deleteButton_ =
        View::make<Button>(Rect{row.maxX() - kButtonWidth, row.y(), kButtonWidth, row.height()});
    deleteButton_->setBackgroundColor(Color::rgb255(255, 59, 48));
    deleteButton_->setTitle(
        d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : "删除");
    deleteButton_->setTitleColor(Color::whiteColor());
    // The table owns the button and the button owns this action, so a strong pointer here would
    // keep the table alive for ever.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    deleteButton_->addAction(ControlEvent::TouchUpInside, [weakSelf](Control&) {
        const auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
        if (!self || !self->confirmingRow_) return;
        // Copied out because hiding the confirmation resets confirmingRow_. The button goes first,
        // as the commit may remove the very row it lies on.
        const IndexPath row = *self->confirmingRow_;
        self->hideDeleteConfirmation();
        self->commitEditingStyleForRow(row);
    });
    addSubview(deleteButton_);
    confirmingRow_ = indexPath;
}

void TableView::hideDeleteConfirmation() {
    // Scrolling, reloads and batches all call this whether or not a button is showing.
    if (deleteButton_) deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    confirmingRow_.reset();
}

}  // namespace sys
