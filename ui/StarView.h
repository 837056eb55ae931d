#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"
#include "ui/StarModel.h"

// A cloud of small badges, one per word: a coloured star icon followed by the word in white on
// a strip of the same colour. Laid out once, in the frame it is created with, in left-aligned
// rows that wrap or in rows centred on the view. Two badges made one after the other (by any
// star view) never share a colour.
class StarView : public sys::View {
public:
    // The centred layout builds at most this many rows.
    static constexpr std::size_t kMaxCenteredRows = 10;

    // Lays the words out. Writes two corrections into `model`: an `opaque` of 0 becomes 1 and
    // an `interItemNumber` of 0 becomes the largest signed 64-bit integer.
    StarView(sys::Rect frame, std::vector<std::string> contents,
             std::shared_ptr<StarModel> starModel);

    // The words of a "tags" value as a service sends it: each element of an array as text
    // (GlobalConfig::convertToString); none for anything but an array.
    static std::vector<std::string> wordsOf(const sys::Value& tags);

    // The height the rows take (0 without words).
    double getStarViewHeight() const { return height_; }
    // The badges of the left-aligned layout, in placing order; empty for the centred one.
    const std::vector<sys::ViewPtr>& starViews() const { return starViews_; }
    const std::shared_ptr<StarModel>& starModel() const { return model_; }

    // A new badge for the word at `index`, in a colour other than the badge made last; none when
    // no word stands there.
    sys::ViewPtr starViewWithIndex(std::int64_t index);

    // The star picture of each colour index 0 to 3, and the strip colour.
    static const char* starImageName(int colourIndex);
    static sys::Color stripColour(int colourIndex);

private:
    void createDisplayView();
    void createCenterDisplayView();

    std::vector<std::string> contents_;
    std::shared_ptr<StarModel> model_;
    double height_ = 0;
    std::vector<sys::ViewPtr> starViews_;
};
