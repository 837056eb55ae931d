/*
 * Issues one IM password per user, keeps it in the store and, when a server is set, writes the
 * account into that server's folder. Table im_accounts holds the password issued and
 * im_account_files the one last written to the server; putOnServer() compares the two to decide
 * whether a write is due. passwordOf() goes through both steps for one user, provisionAll() for
 * all of them inside one transaction. seeded() only reads, so it leaves out people who have no
 * password yet.
 */
#include "tools/demoservice/IMAccounts.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "tools/demoservice/RandomHex.h"

namespace demoservice {

std::string IMAccounts::nameFor(std::string_view uid) {
    return uid.empty() ? std::string() : sys::Digest::md5Hex(uid).substr(8, 16);
}

std::string IMAccounts::newPassword() {
    return randomHex(16);
}

std::optional<std::string> IMAccounts::storedPassword(Store& store, std::int64_t uid) {
    const auto row = store.queryOne("SELECT password FROM im_accounts WHERE uid = ?", {uid});
    if (!row) return std::nullopt;
    return row->get("password").asString();
}

std::optional<std::int64_t> IMAccounts::userOfLogin(Store& store, std::string_view account,
                                                    std::string_view password) {
    if (password.empty()) return std::nullopt;
    // The table has no account name, and a hash cannot be turned back into a uid, so the row is
    // found by password and the name is then recomputed from its uid and compared.
    const auto row =
        store.queryOne("SELECT uid FROM im_accounts WHERE password = ?", {std::string(password)});
    if (!row) return std::nullopt;
    const std::int64_t uid = row->get("uid").asInt();
    if (nameFor(uid) != account) return std::nullopt;
    return uid;
}

std::string IMAccounts::issue(Store& store, std::int64_t uid) {
    if (auto password = storedPassword(store, uid)) return *password;
    std::string password = newPassword();
    store.run("INSERT INTO im_accounts (uid, password) VALUES (?, ?)", {uid, password});
    return password;
}

void IMAccounts::putOnServer(Store& store, std::int64_t uid, const std::string& password,
                             const sys::Value& written) const {
    if (!server_) return;
    const std::string name = nameFor(uid);
    std::error_code error;
    // With no recorded write, `written` is null and fails isString(), which leads to a write. A
    // matching record is not enough, as the server's folder may have been replaced. An error from
    // exists() counts as a missing file.
    if (written.isString() && written.asString() == password &&
        std::filesystem::exists(server_->fileOf(name), error)) {
        return;
    }
    // The file goes first: if this throws, the record below is not updated and cannot claim a
    // write that failed.
    server_->write(name, password);
    store.run(
        "INSERT INTO im_account_files (uid, password) VALUES (?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET password = excluded.password",
        {uid, password});
}

std::string IMAccounts::passwordOf(Store& store, std::int64_t uid) const {
    std::string password = issue(store, uid);
    const auto written =
        store.queryOne("SELECT password FROM im_account_files WHERE uid = ?", {uid});
    putOnServer(store, uid, password, written ? written->get("password") : sys::Value());
    return password;
}

void IMAccounts::provisionAll(Store& store) const {
    Store::Transaction transaction(store);
    for (const Row& user : store.query("SELECT uid FROM users WHERE uid NOT IN "
                                       "(SELECT uid FROM im_accounts)")) {
        issue(store, user.get("uid").asInt());
    }
    // Issued apart from the loop, since the system account needs no row in users. Both come before
    // the join below, which then sees the new passwords too.
    issue(store, kSystemUid);
    // The left join keeps accounts that have no file record; their `written` is null.
    for (const Row& account :
         store.query("SELECT a.uid, a.password, f.password AS written FROM im_accounts a"
                     " LEFT JOIN im_account_files f ON f.uid = a.uid")) {
        putOnServer(store, account.get("uid").asInt(), account.get("password").asString(),
                    account.get("written"));
    }
    transaction.commit();
}

std::vector<IMAccount> IMAccounts::seeded(Store& store, const std::filesystem::path& seedFolder) {
    const auto file = seedFolder / "users.json";
    const auto bytes = sys::readFile(file);
    const auto users = bytes ? sys::Json::decode(*bytes) : std::nullopt;
    if (!users || !users->isArray()) throw std::runtime_error("cannot read " + file.string());
    std::vector<IMAccount> accounts;
    for (const sys::Value& user : *users->asArray()) {
        IMAccount account;
        account.uid = user["uid"].asInt();
        const auto password = storedPassword(store, account.uid);
        if (account.uid <= 0 || !password) continue;
        account.sex = user["sex"].asInt();
        account.nickname = user["nickname"].asString();
        account.avatar = user["avatar"].asString();
        account.name = nameFor(account.uid);
        account.password = *password;
        accounts.push_back(std::move(account));
    }
    return accounts;
}

IMAccount IMAccounts::system(Store& store) {
    IMAccount account;
    account.uid = kSystemUid;
    account.sex = 2;
    account.nickname = kSystemNickname;
    account.name = nameFor(kSystemUid);
    // Issues the password if there is none, so this works before provisionAll(), but it touches
    // the store only and writes no file on the server.
    account.password = issue(store, kSystemUid);
    return account;
}

}  // namespace demoservice
