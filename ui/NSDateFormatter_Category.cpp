/*
 * Wraps DateFormatter construction: without a pattern, with the caller's, or with one fixed
 * timestamp pattern.
 */
#include "ui/NSDateFormatter_Category.h"

DateFormatter dateFormatter() {
    return DateFormatter();
}

DateFormatter dateFormatterWithFormat(std::string_view format) {
    return DateFormatter(format);
}

DateFormatter defaultDateFormatter() {
    return dateFormatterWithFormat("yyyy-MM-dd HH:mm:ss");
}
