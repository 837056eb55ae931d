#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/IMAccounts.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// The service's user object as the client's UserInfo reads it, from a row of "users": every
// column under its own name (ids, counts and flags as texts), "tags" as an array, pictures and
// the voice clip as full URLs. The mobile number never leaves the service; a man's size and
// year of birth and the account's state go only to the user himself.
sys::Value userJson(const Row& user, const ApiRequest& request);

// A row of a man's goddesses or of a goddess's fans: the other user's object, with the pair's
// counts in place of the user's own, the same on both sides: "goods_like_num" the goods the man
// liked on her word (in his fitting room as hers), "goods_buy_num" those he bought on it. To a
// caller the man's private data is not open to, neither count.
sys::Value relationRowJson(const Row& other, const ApiRequest& request, std::int64_t man,
                           std::int64_t goddess);

// The reply to a sign-in: the user object of the signed-in user with a new session "token"
// and the user's IM password, "im_password" (the IM account exists once this returns).
sys::Value signedInUserJson(const Row& user, const ApiRequest& request,
                            const IMAccounts& imAccounts);

// A user id as the service writes it: decimal digits without a sign, blanks or a leading
// zero; none for any other text, so "01002" or " 1002" never passes for user 1002.
std::optional<std::int64_t> userIdOf(std::string_view text);

// The row of "users" for the uid (a canonical id); a bad request ("没有这个用户") when there is
// none.
Row existingUser(Store& store, const std::string& uid);

// The roles: gender 1 a man, 0 a goddess (a user still onboarding has neither).
bool isMan(const Row& user);
bool isGoddess(const Row& user);

// The row of "users" for the request's "uid" (the fallback when it has none); not found
// ("这个用户不存在") when there is no such user.
Row askedUser(const ApiRequest& request, std::int64_t fallback);

// The columns of "users"; the seed file users.json fills them.
inline constexpr const char* kUsersSchema =
    "CREATE TABLE IF NOT EXISTS users ("
    " uid INTEGER PRIMARY KEY,"
    " mobile TEXT UNIQUE,"
    " nickname TEXT NOT NULL DEFAULT '',"
    " sex INTEGER,"  // 1 man, 0 goddess, NULL while onboarding has not chosen
    " avatar TEXT NOT NULL DEFAULT '',"
    " photo TEXT NOT NULL DEFAULT '',"
    " province TEXT NOT NULL DEFAULT '',"
    " city TEXT NOT NULL DEFAULT '',"
    " info TEXT NOT NULL DEFAULT '',"
    " intro TEXT NOT NULL DEFAULT '',"
    " jid TEXT NOT NULL DEFAULT '',"
    " kid TEXT NOT NULL DEFAULT '',"
    " kindname TEXT NOT NULL DEFAULT '',"
    " jobname TEXT NOT NULL DEFAULT '',"
    " nsjob TEXT NOT NULL DEFAULT '',"
    " starname TEXT NOT NULL DEFAULT '',"
    " star TEXT NOT NULL DEFAULT '',"
    " hobbies TEXT NOT NULL DEFAULT '',"
    " voice TEXT NOT NULL DEFAULT '',"
    " timespan INTEGER NOT NULL DEFAULT 0,"
    " height TEXT NOT NULL DEFAULT '',"
    " weight TEXT NOT NULL DEFAULT '',"
    " age TEXT NOT NULL DEFAULT '',"
    " tags TEXT NOT NULL DEFAULT '[]',"
    " weather TEXT NOT NULL DEFAULT '',"
    " percentage TEXT NOT NULL DEFAULT '',"
    " vip INTEGER NOT NULL DEFAULT 0,"
    " edit_switch INTEGER NOT NULL DEFAULT 0,"
    " level_type INTEGER NOT NULL DEFAULT 0,"
    " type_img TEXT NOT NULL DEFAULT '',"
    " permission INTEGER NOT NULL DEFAULT 0,"
    " isFirst INTEGER NOT NULL DEFAULT 0,"
    " buyer_num INTEGER NOT NULL DEFAULT 0,"
    " goddess_num INTEGER NOT NULL DEFAULT 0,"
    " goods_like_num INTEGER NOT NULL DEFAULT 0,"
    " goods_buy_num INTEGER NOT NULL DEFAULT 0)";

}  // namespace demoservice
