#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ListCellTap.h"
#include "platform/uikit/ListCells.h"
#include "platform/uikit/ListUpdateBatch.h"
#include "platform/uikit/ReuseQueue.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"

namespace sys {

class Button;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A height answer meaning "the table's own default".
inline constexpr double TableViewAutomaticDimension = -1;

// Where a table's rows come from. The counts and cells are required; the rest is optional.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual std::int64_t numberOfSectionsInTableView(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual std::int64_t numberOfRowsInSection(TableView& tableView, std::int64_t section) = 0;
    // Asked only for rows coming into view; must return a cell.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;
    // "" for none.
    virtual std::string titleForHeaderInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return {};
    }
    virtual std::string titleForFooterInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return {};
    }
    virtual bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style,
                                    const IndexPath& indexPath) {
        (void)tableView, (void)style, (void)indexPath;
    }
    // A table offers swipe to delete only when its data source commits edits.
    virtual bool implementsCommitEditingStyle() const { return false; }
    virtual bool canMoveRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    virtual void moveRowAtIndexPath(TableView& tableView, const IndexPath& from,
                                    const IndexPath& to) {
        (void)tableView, (void)from, (void)to;
    }
};

// Heights, section views, display and selection of a table's rows, and its scrolling.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    // TableViewAutomaticDimension: the table's rowHeight().
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return TableViewAutomaticDimension;
    }
    // TableViewAutomaticDimension: the section header height of the table when there is a
    // title (always, in the grouped style).
    virtual double heightForHeaderInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return TableViewAutomaticDimension;
    }
    virtual double heightForFooterInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return TableViewAutomaticDimension;
    }
    // None: a label with the data source's title, if any.
    virtual ViewPtr viewForHeaderInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual ViewPtr viewForFooterInSection(TableView& tableView, std::int64_t section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell,
                                 const IndexPath& indexPath) {
        (void)tableView, (void)cell, (void)indexPath;
    }
    // Whether a finger on the row lights it up; a row that may not light up is not selected
    // by a tap either.
    virtual bool shouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView,
                                                              const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView,
                                                                    const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return TableViewCellEditingStyle::Delete;
    }
    // The title of the button that confirms a swipe to delete.
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return "删除";
    }
};

// A vertical list of rows in sections, plain or grouped.
//
// Like the platform, a table asks its data source for counts and heights of every row when it
// loads (on its first layout or reloadData(), at once), but for cells only for the rows in its
// visible rect (the bounds: content offset and size), when it lays out: on the next turn of the
// run loop after reloadData(), at once after scrolling, resizing or an update batch, or when a
// test asks (visibleCells(), cellForRowAtIndexPath(), layoutIfNeeded(), layoutRowsInRect()).
// Rows leaving the visible rect hand their cells to the reuse queue of their identifier.
// Updates (insert/delete/reload/move) are checked against the data source's new counts as the
// platform does: an inconsistent batch throws std::logic_error.
//
// A finger on a row highlights it while held (when the row may be selected and the delegate
// lets it light up); lifted without having moved off as a tap, it selects the row as
// selectRow() does. A touch the table's scrolling takes selects nothing; controls in a cell
// keep their own touches. Touches beside the rows travel on up the responder chain.
// A stroke to the left on a row that can be edited (when the data source commits edits and the
// row's editing style is not None) shows the row's delete confirmation button at its right
// end; a tap on it commits the edit (commitEditingStyleForRow), any other touch on the table
// or a scroll puts it away.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    TableView();
    explicit TableView(Rect frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    // White, as on the phone.
    std::optional<Color> defaultBackgroundColor() const override { return Color::whiteColor(); }

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // The scroll view's delegate, when it is a TableViewDelegate.
    std::shared_ptr<TableViewDelegate> delegate() const { return delegateAs<TableViewDelegate>(); }
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
        ScrollView::setDelegate(delegate.lock());
    }

    // Metrics and look.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // Above the first section / below the last, as wide as the table, as high as their frames.
    const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(ViewPtr view);
    const ViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(ViewPtr view);
    // Behind the content, filling the bounds.
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    std::optional<Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> color) { separatorColor_ = color; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset) { separatorInset_ = inset; }

    // Cells by reuse identifier.
    void registerClass(CellFactory factory, const std::string& identifier);
    template <typename Cell>
    void registerClass(const std::string& identifier) {
        registerClass([identifier] { return make<Cell>(TableViewCellStyle::Default, identifier); },
                      identifier);
    }
    // A cell class known by name to the class registry.
    void registerClassNamed(const std::string& className, const std::string& identifier);
    // Cells built by the interface file's registered builder (its first top-level table cell).
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A queued cell (prepared for reuse), else a new one from the registration, else none.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, but never none: an identifier without registration throws std::logic_error.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);

    // Data.
    void reloadData();
    std::int64_t numberOfSections();
    std::int64_t numberOfRowsInSection(std::int64_t section);
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<std::int64_t>& sections, TableViewRowAnimation animation);

    // Geometry in content coordinates. An index path outside the data throws std::out_of_range.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(std::int64_t section);
    Rect rectForFooterInSection(std::int64_t section);
    Rect rectForSection(std::int64_t section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(Rect rect);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                bool animated);

    // What shows.
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    // None when the row is not in view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    ViewPtr headerViewForSection(std::int64_t section);
    ViewPtr footerViewForSection(std::int64_t section);

    // Selection by code (the delegate is not told).
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow();
    std::vector<IndexPath> indexPathsForSelectedRows();

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // Test driving: what a finger does.
    // A tap on the row: willSelect (which may redirect or refuse), the previous selection
    // cleared (didDeselect) unless multiple selection is on, then didSelect. False when
    // nothing was selected. A row outside the data throws std::out_of_range.
    bool selectRow(const IndexPath& indexPath);
    // A swipe to delete and its confirmation (or a tap on the insert control in editing mode):
    // when the row can be edited and its editing style is not None, the data source's
    // commitEditingStyle is called with that style. False when the row cannot be edited.
    bool commitEditingStyleForRow(const IndexPath& indexPath);
    // The delete confirmation a swipe showed, and its row; none while no row shows one.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
    std::optional<IndexPath> rowShowingDeleteConfirmation() const { return confirmingRow_; }
    // A drag of the reorder control in editing mode: the table moves the row and tells the
    // data source (moveRowAtIndexPath). False outside editing or for a row that cannot move.
    bool reorderRow(const IndexPath& from, const IndexPath& to);
    // Lays out the rows in `rect` (content coordinates) as well as the visible ones, asking
    // the data source for their cells; they stay until the content moves.
    void layoutRowsInRect(Rect rect);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;
    void delegateDidChange() override;

private:
    struct SectionGeometry {
        double headerTop = 0, headerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        double footerTop = 0, footerHeight = 0;
        double bottom = 0;
    };

    void sourceChanged();
    void metricsChanged();
    void ensureLoaded();
    void loadData();
    // Reads the data again; the cells are asked for again and the selection is dropped.
    void reloadNow();
    std::vector<std::int64_t> readCounts();
    void readHeights();
    void updateGeometry();
    void layoutRows();
    void tile(Rect rect);
    void tileSectionViews(Rect rect);
    void placeTableHeaderAndFooter();
    std::shared_ptr<TableViewCell> cellFromDataSource(const IndexPath& indexPath);
    ViewPtr makeSectionView(std::int64_t section, bool header);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    ListCells<TableViewCell>::Recycle recycler();
    void dropSectionViews();
    void applyBatch(const ListUpdateBatch& batch);
    template <typename Fn>
    void update(Fn record);
    void checkIndexPath(const IndexPath& indexPath) const;
    // Whether a finger may light up the item and tap it now.
    bool canTap(const IndexPath& indexPath);
    void checkSection(std::int64_t section) const;
    Rect visibleRect() const;
    bool selectionAllowedNow() const;
    bool offersSwipeToDelete(const IndexPath& indexPath);
    void showDeleteConfirmation(const IndexPath& indexPath);
    void hideDeleteConfirmation();

    TableViewStyle style_ = TableViewStyle::Plain;
    std::weak_ptr<TableViewDataSource> dataSource_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    ViewPtr tableHeaderView_, tableFooterView_, backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    ReuseQueue<TableViewCell> reuse_;
    bool loaded_ = false;
    // The visible cells must all be asked for again (after reloadData).
    bool cellsStale_ = false;
    bool reloadPending_ = false;
    bool inLayout_ = false;
    std::vector<std::int64_t> counts_;
    std::vector<SectionGeometry> sections_;
    double geometryWidth_ = -1;
    std::optional<Rect> extraRect_;
    ListCells<TableViewCell> cells_;
    std::map<std::int64_t, ViewPtr> headerViews_, footerViews_;
    int updateDepth_ = 0;
    ListUpdateBatch batch_;
    ListCellTap<TableViewCell> tap_;
    std::shared_ptr<Button> deleteButton_;
    std::optional<IndexPath> confirmingRow_;
};

}  // namespace sys
