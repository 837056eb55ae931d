/*
 * Makes a handler that turns the rest of a path into a row id and replies with that row's audio
 * bytes.
 */
#include "tools/demoservice/endpoints/StoredVoice.h"

#include <string_view>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

RawHandler storedVoice(const std::string& table, const std::string& keyColumn) {
    // SQL cannot bind table or column names, so they are joined in here; the handler keeps its own
    // copy of the finished query.
    const std::string query = "SELECT voice FROM " + table + " WHERE " + keyColumn + " = ?";
    return [query](std::string_view rest, Store& store) {
        const RawReply missing{404, "text/plain; charset=utf-8", "no such voice\n"};
        constexpr std::string_view kAmr = ".amr";
        if (!rest.ends_with(kAmr)) return missing;
        rest.remove_suffix(kAmr.size());
        // Digits only: "12.amr" looks up 12, while ".amr" and "-1.amr" get 404.
        if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) {
            return missing;
        }
        const auto row = store.queryOne(query, {sys::TextNumbers::integerValue(rest)});
        // A row whose voice is NULL answers like a missing row.
        if (!row || !row->get("voice").isData()) return missing;
        const sys::Data& bytes = row->get("voice").asData();
        return RawReply{200, "audio/AMR", std::string(bytes.begin(), bytes.end())};
    };
}

}  // namespace demoservice
