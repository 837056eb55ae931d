/*
 * Turns an entry into text by building a dictionary value, with the float widened to double.
 */
#include "ui/AHKSliderEntry.h"

#include "platform/foundation/Value.h"

std::string AHKSliderEntry::description() const {
    return sys::Value::dictionary({{"value", static_cast<double>(value)},
                                   {"startingTime", startingTime},
                                   {"duration", duration}})
        .description();
}
