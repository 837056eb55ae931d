// The typed reads of a decoded reply: every read of every key and index answers with a usable
// value, whatever the reply holds.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"
#include "shell/TNDataWrapper.h"

namespace {

// The results are thrown away: a read passes by returning, even when the key is missing or holds a
// value of another type.
void readKey(const TNDataWrapper& wrapper, const std::string& key) {
    (void)wrapper.getObjectForKey(key);
    (void)wrapper.getStringForKey(key);
    (void)wrapper.getIntegerForKey(key);
    (void)wrapper.getLongLongForKey(key);
    (void)wrapper.getFloatForKey(key);
    (void)wrapper.getDoubleForKey(key);
    (void)wrapper.getBoolForKey(key);
}

void readIndex(const TNDataWrapper& wrapper, std::int64_t index) {
    (void)wrapper.getObjectForIndex(index);
    (void)wrapper.getStringForIndex(index);
    (void)wrapper.getIntegerForIndex(index);
    (void)wrapper.getLongLongForIndex(index);
    (void)wrapper.getFloatForIndex(index);
    (void)wrapper.getDoubleForIndex(index);
    (void)wrapper.getBoolForIndex(index);
}

// Every read of every key and index, then the same inside each nested container.
void readEverything(const TNDataWrapper& wrapper) {
    (void)wrapper.toString();
    (void)wrapper.hash();
    readKey(wrapper, "missing");
    // For an array of three, -1 and the count, 3, are the indexes just outside either end; the
    // loop below covers 0 to 2.
    readIndex(wrapper, -1);
    readIndex(wrapper, static_cast<std::int64_t>(wrapper.count()));
    (void)wrapper.getDataWrapperForKey("missing");
    (void)wrapper.getDataWrapperForIndex(-1);
    const sys::Value& data = wrapper.data();
    if (data.isDictionary()) {
        for (const std::string& key : data.asDictionary()->keys()) {
            readKey(wrapper, key);
            // The recursion ends at a wrapper whose data is neither a dictionary nor an array: it
            // gets the fixed reads above and goes no deeper.
            readEverything(wrapper.getDataWrapperForKey(key));
        }
    } else if (data.isArray()) {
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(wrapper.count()); ++i) {
            readIndex(wrapper, i);
            readEverything(wrapper.getDataWrapperForIndex(i));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = sys::Json::decode(fuzz::textOf(data, size));
    // Text that is no JSON ends the run without a failure, as only decoded replies are of interest
    // here.
    if (!value) return 0;
    // A bare number or text at the top level is wrapped too, so keyed and indexed reads also meet
    // data that is no container.
    readEverything(TNDataWrapper::dataWrapperWithObject(*value));
    return 0;
}
