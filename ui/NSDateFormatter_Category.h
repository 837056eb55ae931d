#pragma once

#include <string_view>

#include "ui/DateFormatter.h"

// Each call makes a new formatter in the device's locale and time zone.
DateFormatter dateFormatter();
DateFormatter dateFormatterWithFormat(std::string_view format);
// "yyyy-MM-dd HH:mm:ss"
DateFormatter defaultDateFormatter();
