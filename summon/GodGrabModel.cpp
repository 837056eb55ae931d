/*
 * Fills a summons from keyed values. Known keys go through one table that writes straight into the
 * members, and a key the table does not take is handed to the base class. "state" is not in the
 * table: the handler for undefined keys turns it into the status.
 */
#include "summon/GodGrabModel.h"

#include "platform/uikit/KeyValueCoding.h"

namespace {

// A text kept with whether one was given: the labels built on it stay empty without one.
template <std::string GodGrabModel::*text, bool GodGrabModel::*given>
sys::KeyValueCoding::Setter<GodGrabModel> presentText() {
    return [](GodGrabModel& model, const sys::Value& value) {
        model.*text = sys::KeyValueCoding::stringValue(value);
        // Set on each call, so a later value that is neither text nor number clears the flag
        // again.
        model.*given = value.isString() || value.isNumber();
    };
}

}  // namespace

void GodGrabModel::setValueForKey(const sys::Value& value, std::string_view key) {
    using KVC = sys::KeyValueCoding;
    // Built once, on the first call, and shared by all models, which is why the setters take the
    // model as an argument.
    static const KVC::Table<GodGrabModel> table{
        {"uid", KVC::property(&GodGrabModel::uid_)},
        {"avatar", KVC::property(&GodGrabModel::avatar_)},
        {"nickname", presentText<&GodGrabModel::nickname_, &GodGrabModel::hasNickname_>()},
        {"time", KVC::property(&GodGrabModel::time_)},
        {"format_time", KVC::property(&GodGrabModel::format_time_)},
        {"word", presentText<&GodGrabModel::word_, &GodGrabModel::hasWord_>()},
        {"voice", KVC::property(&GodGrabModel::voice_)},
        {"timespan", KVC::property(&GodGrabModel::timespan_)},
        {"num", KVC::property(&GodGrabModel::num_)},
    };
    if (!table.setValue(*this, key, value)) TNModelItem::setValueForKey(value, key);
}

void GodGrabModel::setValueForUndefinedKey(const sys::Value& value, std::string_view key) {
    if (key != "state") return;
    const std::string state = sys::KeyValueCoding::stringValue(value);
    if (state == "2") {
        status_ = Grabbing;
    } else if (state == "3") {
        status_ = Lost;
    } else if (state == "1") {
        status_ = Won;
    }
}
