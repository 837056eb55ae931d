/*
 * Registers the cell class and gives each new cell its chip, sized from the cell's bounds at
 * construction.
 */
#include "ui/FormTextCollectionCell.h"

#include "platform/uikit/ClassRegistry.h"
#include "ui/FormTextView.h"

SYS_REGISTER_CLASS(FormTextCollectionCell, TNCollectionViewCell);

FormTextCollectionCell::FormTextCollectionCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    textView_ = std::make_shared<FormTextView>(bounds());
    addSubview(textView_);
}
