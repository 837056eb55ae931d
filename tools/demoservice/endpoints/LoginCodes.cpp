/*
 * Issues and redeems one-time login codes for mobile numbers, and limits both by counting recent
 * events. issue stores a code and returns it to its caller; redeem compares a typed code with the
 * stored one and uses it up on success. login_codes holds the current code of a number, while
 * login_code_events remembers codes sent and wrong tries, by number and client address, for the
 * length of the window.
 */
#include "tools/demoservice/endpoints/LoginCodes.h"

#include <random>

#include "tools/demoservice/ApiError.h"

namespace demoservice {
namespace {

constexpr const char* kSent = "sent";
constexpr const char* kWrong = "wrong";

// Built as text digit by digit, so leading zeros survive; redeem compares text as well, and
// "004217" is not "4217".
std::string randomCode() {
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 6; ++i) code += static_cast<char>('0' + digit(random));
    return code;
}

// Events of a kind within the window, for one number or one address.
std::int64_t recentEvents(const ApiRequest& request, const char* kind, const char* column,
                          const std::string& value) {
    // A column name cannot be a bound parameter, so it is quoted into the statement; the value
    // itself is bound.
    const auto row = request.store().queryOne(
        std::string("SELECT count(*) AS n FROM login_code_events WHERE kind = ? AND ") +
            quoteIdentifier(column) + " = ? AND at > ?",
        {kind, value, request.now() - LoginCodes::kWindowSeconds});
    return row ? row->get("n").asInt() : 0;
}

// Events that recentEvents no longer counts are deleted first, which keeps the table to one
// window's worth: its "at >" and this "at <=" meet at the same moment.
void recordEvent(const ApiRequest& request, const char* kind, const std::string& mobile) {
    Store& store = request.store();
    store.run("DELETE FROM login_code_events WHERE at <= ?",
              {request.now() - LoginCodes::kWindowSeconds});
    store.run("INSERT INTO login_code_events (kind, mobile, address, at) VALUES (?, ?, ?, ?)",
              {kind, mobile, request.clientAddress(), request.now()});
}

// Marks the failure as one whose writes stay, so that the recorded wrong try and the raised
// counter outlast the refusal.
ApiReply keptRefusal(std::string message) {
    ApiReply reply = ApiReply::failure(kBadRequest, std::move(message));
    reply.keepsChanges = true;
    return reply;
}

}  // namespace

void LoginCodes::addTables(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS login_codes ("
        " mobile TEXT PRIMARY KEY,"
        " code TEXT NOT NULL,"
        " expires_at INTEGER NOT NULL,"
        " wrong_tries INTEGER NOT NULL DEFAULT 0)");
    service.table(
        "CREATE TABLE IF NOT EXISTS login_code_events ("
        " id INTEGER PRIMARY KEY,"
        " kind TEXT NOT NULL,"
        " mobile TEXT NOT NULL,"
        " address TEXT NOT NULL,"
        " at INTEGER NOT NULL)");
    service.table(
        "CREATE INDEX IF NOT EXISTS login_code_events_by_time ON login_code_events (kind, at)");
}

// Both limits are checked before anything is written, so a refused request neither replaces the
// live code nor counts as sent.
std::string LoginCodes::issue(const ApiRequest& request, const std::string& mobile) {
    if (recentEvents(request, kSent, "mobile", mobile) >= kCodesPerNumber) {
        throw ApiError(kTooManyRequests, "这个号码获取验证码太频繁，请一小时后再试");
    }
    if (recentEvents(request, kSent, "address", request.clientAddress()) >= kCodesPerAddress) {
        throw ApiError(kTooManyRequests, "获取验证码太频繁，请稍后再试");
    }
    const std::string code = randomCode();
    // Only live codes are kept: a number asked for once does not stay in the store.
    request.store().run("DELETE FROM login_codes WHERE expires_at <= ?", {request.now()});
    // A number has one row, so a new code replaces the earlier one and starts again with no wrong
    // tries.
    request.store().run(
        "INSERT INTO login_codes (mobile, code, expires_at, wrong_tries) VALUES (?, ?, ?, 0)"
        " ON CONFLICT (mobile) DO UPDATE SET code = excluded.code,"
        " expires_at = excluded.expires_at, wrong_tries = 0",
        {mobile, code, request.now() + kLifetimeSeconds});
    recordEvent(request, kSent, mobile);
    return code;
}

// An empty result means the code was accepted; otherwise the reply is the refusal to send.
std::optional<ApiReply> LoginCodes::redeem(const ApiRequest& request, const std::string& mobile,
                                           const std::string& code) {
    if (recentEvents(request, kWrong, "address", request.clientAddress()) >=
        kWrongTriesPerAddress) {
        return ApiReply::failure(kTooManyRequests, "验证码错误次数过多，请稍后再试");
    }
    Store& store = request.store();
    const auto live = store.queryOne(
        "SELECT code, wrong_tries FROM login_codes WHERE mobile = ? AND expires_at > ?",
        {mobile, request.now()});
    // Once the tries are used up, even the right code is refused until a new one is issued.
    // Deleting the row on success makes a code work once.
    if (live && live->get("wrong_tries").asInt() < kMaxWrongTries &&
        live->get("code").asString() == code) {
        store.run("DELETE FROM login_codes WHERE mobile = ?", {mobile});
        return std::nullopt;
    }
    // Recorded also when the number has no live code, so guesses spread over many numbers still
    // add up for the address.
    recordEvent(request, kWrong, mobile);
    if (!live) return keptRefusal("验证码错误或已过期");
    const std::int64_t tries = live->get("wrong_tries").asInt();
    if (tries >= kMaxWrongTries) return keptRefusal("验证码已失效，请重新获取");
    store.run("UPDATE login_codes SET wrong_tries = wrong_tries + 1 WHERE mobile = ?", {mobile});
    // tries was read before the update, hence the extra 1: were the limit 5, a stored 3 would
    // leave 1 and a stored 4 would leave 0.
    const std::int64_t left = kMaxWrongTries - tries - 1;
    if (left == 0) return keptRefusal("验证码错误次数过多，请重新获取");
    return keptRefusal("验证码错误，还可以再试" + std::to_string(left) + "次");
}

}  // namespace demoservice
