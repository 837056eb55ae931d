// A program that builds a list row, never lets anything become first responder, and ends:
// the row is held by a static made before the process's singletons registered their test
// resets, so it goes only after them at exit (the order a program's statics often take).
// It ends with status 0 when the row's last moments touch nothing already gone.
#include <memory>

#include "platform/foundation/Config.h"
#include "platform/uikit/TableViewCell.h"

namespace {

std::shared_ptr<sys::TableViewCell>& keptRow() {
    static std::shared_ptr<sys::TableViewCell> row;
    return row;
}

}  // namespace

int main() {
    keptRow();
    // A singleton of the settings, as every program of the app has one.
    sys::Config::shared();
    keptRow() = std::make_shared<sys::TableViewCell>(sys::TableViewCellStyle::Default, "row");
    return 0;
}
