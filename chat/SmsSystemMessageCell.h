#pragma once

#include "ui/TNTableViewCell.h"

class DynamicTextView;

// A system line inside the conversation: its text in a grey pill in the middle of the row, no
// avatar and no time.
class SmsSystemMessageCell : public TNTableViewCell {
public:
    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // The row height for the item: the pill's height + 20.
    double cellHeightOfModel(const std::shared_ptr<TNModelItem>& item);
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    const std::shared_ptr<DynamicTextView>& textView() const { return textView_; }
    void setTextView(std::shared_ptr<DynamicTextView> textView) { textView_ = std::move(textView); }

protected:
    void afterInit() override;

private:
    void setupView();
    void showText(const std::shared_ptr<TNModelItem>& item);

    std::shared_ptr<DynamicTextView> textView_;
};
