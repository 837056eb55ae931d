/*
 * Serves the texts and addresses for inviting friends. The wording comes from a seeded key and
 * value table, so it changes with the data and not with the code; the page address is built for
 * the calling user.
 */
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// A key without a row gives an empty string, so a missing text leaves its field blank and the
// request still succeeds.
std::string invitationText(Store& store, std::string_view key) {
    const auto row = store.queryOne("SELECT value FROM invitation_texts WHERE key = ?",
                                    {sys::Value(std::string(key))});
    return row ? row->get("value").asString() : std::string();
}

}  // namespace

void addInviteEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS invitation_texts (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    service.seed("invitation_texts", "invitation_texts.json");

    // The invitation a user sends friends: its title, text, picture and the service's
    // invitation page for that user.
    service.routes().get(
        "/api/config/index",
        [](const ApiRequest& request) {
            Store& store = request.store();
            // The caller's uid ends the page address: user 42 gets "show/ad/invite?uid=42".
            // Without a user id it would be uid=0.
            return ApiReply::success(sys::Value::dictionary({
                {"invite", invitationText(store, "invite")},
                {"share_msg", invitationText(store, "share_msg")},
                {"share_img", request.absoluteUrl(invitationText(store, "share_img"))},
                {"share_url", request.absoluteUrl("show/ad/invite?uid=" +
                                                  std::to_string(request.userId().value_or(0)))},
            }));
        },
        {.access = Access::SignedIn, .readsOnly = true});
}

}  // namespace demoservice
