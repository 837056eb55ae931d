#pragma once

#include <string>

// One segment of a segment bar: its title and the icons when not selected and when selected.
class QYSegmentModel {
public:
    std::string icon;
    std::string icon_h;
    std::string title;
};
