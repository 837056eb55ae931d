#pragma once

#include <string>

// A value the slider's thumb passed through while dragged: when it got there (on the media
// clock) and how long it stayed.
class AHKSliderEntry {
public:
    float value = 0;
    double startingTime = 0;
    double duration = 0;

    // The description of a dictionary {duration, startingTime, value}.
    std::string description() const;
};
