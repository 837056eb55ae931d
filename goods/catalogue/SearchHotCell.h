#pragma once

#include "goods/catalogue/SearchHistoryCell.h"

// A hot search word on the search panel: black text on white with a thin black rim.
class SearchHotCell : public SearchHistoryCell {
public:
    explicit SearchHotCell(sys::Rect frame);
};
