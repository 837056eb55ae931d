#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

class FormTextView;

// A grid cell holding one chip that fills it.
class FormTextCollectionCell : public TNCollectionViewCell {
public:
    FormTextCollectionCell() : FormTextCollectionCell(sys::Rect{}) {}
    explicit FormTextCollectionCell(sys::Rect frame);

    const std::shared_ptr<FormTextView>& textView() const { return textView_; }

private:
    std::shared_ptr<FormTextView> textView_;
};
