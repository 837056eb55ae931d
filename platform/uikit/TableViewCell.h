#pragma once

#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sys {

class Label;
class ImageView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. Custom cells add their views to contentView(); the standard labels and
// image view are made on first use (detailTextLabel() is none for the default style).
//
// A new cell has the platform's frame for one (0, 0, kDefaultWidth, kDefaultHeight: 320 x 44) and a
// content view that fills it and follows its size, so subclasses can place their views in their
// constructors before a table widens the cell to its own width.
class TableViewCell : public View {
public:
    static constexpr double kMargin = 15;
    static constexpr double kAccessoryWidth = 33;
    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 44;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    // White, as on the phone.
    std::optional<Color> defaultBackgroundColor() const override { return Color::whiteColor(); }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Set by a table for cells it makes from a registration.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Called by the table just before it hands the cell out again; overrides call the base,
    // which clears selection and highlight.
    virtual void prepareForReuse();

    const ViewPtr& contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Replaces the accessory type's mark when set.
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    void layoutSubviews() override;

private:
    void highlightContent(bool on);
    void layoutStandardViews(double width, double height);

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

}  // namespace sys
