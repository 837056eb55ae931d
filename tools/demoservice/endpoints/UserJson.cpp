/*
 * Turns rows of users into the JSON objects that replies carry, and finds the rows that endpoints
 * ask for by uid. userFields converts a row and decides column by column what the caller may see.
 * userJson calls it after comparing the row with the signed-in user; signedInUserJson treats the
 * row as the user's own and adds the credentials. relationRowJson starts from userJson and narrows
 * the goods counters to one man and one goddess.
 */
#include "tools/demoservice/endpoints/UserJson.h"

#include <array>
#include <string_view>

#include "platform/foundation/Json.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Relations.h"

namespace demoservice {
namespace {

constexpr std::array<std::string_view, 4> kUrlColumns{"avatar", "photo", "voice", "type_img"};

// The user's own: the man's size and year of birth (his private wardrobe), and the state of
// the account (onboarding, profile completion, editor rights).
constexpr std::array<std::string_view, 7> kOwnColumns{
    "height", "weight", "age", "isFirst", "edit_switch", "permission", "percentage"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (const auto column : names) {
        if (column == name) return true;
    }
    return false;
}

// `own`: for the user himself.
sys::Value userFields(const Row& user, const ApiRequest& request, bool own) {
    auto json = std::make_shared<sys::Dictionary>();
    // Columns pass through by default: one added to users reaches other users too unless it is
    // skipped here or listed in kOwnColumns.
    for (const auto& [name, value] : user) {
        if (name == "mobile" || value.isNothing() || (!own && isOneOf(name, kOwnColumns))) {
            continue;
        }
        if (name == "tags") {
            // The column holds JSON text, as editStyles writes it; text that does not decode to an
            // array becomes an empty one.
            const auto tags = sys::Json::decode(value.asString());
            json->set(name, tags && tags->isArray() ? *tags : sys::Value::array());
        } else if (isOneOf(name, kUrlColumns)) {
            json->set(name, request.absoluteUrl(value.asString()));
        } else if (name == "goods_like_num") {
            // The goods the user liked: the list the counter opens, not a number kept beside it;
            // a man's only to whom that list is open.
            if (own || !isMan(user) ||
                (request.userId() && mayReadWardrobe(request.store(), *request.userId(),
                                                     user.get("uid").asInt(), request.now()))) {
                // When the list is closed to the caller, the key is missing altogether rather than
                // "0".
                json->set(name,
                          counted::countOf(request.store(), counted::kCollection, user.get("uid")));
            }
        } else if (value.isNumber()) {
            json->set(name, value.numberText());
        } else {
            json->set(name, value);
        }
    }
    return json;
}

}  // namespace

sys::Value userJson(const Row& user, const ApiRequest& request) {
    // Also false for a row selected without an integer uid; the own columns then stay hidden.
    const bool own =
        request.userId() && user.get("uid").isInt() && user.get("uid").asInt() == *request.userId();
    return userFields(user, request, own);
}

sys::Value relationRowJson(const Row& other, const ApiRequest& request, std::int64_t man,
                           std::int64_t goddess) {
    sys::Value json = userJson(other, request);
    auto& fields = *json.asDictionary();
    const auto caller = request.userId();
    // userJson may already have set the user's total of liked goods. The pair's count replaces it
    // here, and the other branch has to remove it, or the total would pass for the pair's.
    if (caller &&
        (*caller == man || mayReadWardrobe(request.store(), *caller, man, request.now()))) {
        fields.set("goods_like_num",
                   counted::countOfPair(request.store(), counted::kLikesCreditedTo, man, goddess));
        fields.set(
            "goods_buy_num",
            counted::countOfPair(request.store(), counted::kPurchasesCreditedTo, man, goddess));
    } else {
        fields.remove("goods_like_num");
        fields.remove("goods_buy_num");
    }
    return json;
}

sys::Value signedInUserJson(const Row& user, const ApiRequest& request,
                            const IMAccounts& imAccounts) {
    const std::int64_t uid = user.get("uid").asInt();
    // Passed as own outright: the request that signs in need not carry a user id yet, and userJson
    // would then drop isFirst and the other own columns.
    sys::Value json = userFields(user, request, /*own=*/true);
    json.asDictionary()->set("token", SessionTokens::issue(request.store(), uid, request.now()));
    json.asDictionary()->set("im_password", imAccounts.passwordOf(request.store(), uid));
    return json;
}

std::optional<std::int64_t> userIdOf(std::string_view text) {
    // Eighteen digits stay below 2^63 (about 9.22 * 10^18), so the loop cannot overflow. Refusing
    // a leading zero rules out "0" and "007" and leaves each id one spelling. "42" runs 4, then 4
    // * 10 + 2 = 42.
    if (text.empty() || text.size() > 18 || text.front() == '0') return std::nullopt;
    std::int64_t id = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

Row existingUser(Store& store, const std::string& uid) {
    const auto id = userIdOf(uid);
    // Malformed and unknown ids get the same 400, whereas askedUser answers 404 for an unknown
    // one.
    if (!id) throw ApiError(kBadRequest, "没有这个用户");
    const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {*id});
    if (!user) throw ApiError(kBadRequest, "没有这个用户");
    return *user;
}

// Without a stored gender both this and isGoddess are false, so neither can stand for the negation
// of the other.
bool isMan(const Row& user) {
    return user.get("sex").isInt() && user.get("sex").asInt() == 1;
}

bool isGoddess(const Row& user) {
    return user.get("sex").isInt() && user.get("sex").asInt() == 0;
}

Row askedUser(const ApiRequest& request, std::int64_t fallback) {
    // The fallback is looked up like a uid from the request, so it too ends in the 404 when no
    // such user is stored.
    const std::int64_t uid = request.integer("uid", fallback);
    const auto user = request.store().queryOne("SELECT * FROM users WHERE uid = ?", {uid});
    if (!user) throw ApiError(kNotFound, "这个用户不存在");
    return *user;
}

}  // namespace demoservice
