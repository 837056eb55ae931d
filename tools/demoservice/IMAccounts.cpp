#include "tools/demoservice/IMAccounts.h"

#include <stdexcept>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"

namespace demoservice {
namespace {

std::string middleOfMd5(std::string_view text) {
    return sys::Digest::md5Hex(text).substr(8, 16);
}

}  // namespace

std::string IMAccounts::nameFor(std::string_view uid) {
    return uid.empty() ? std::string() : middleOfMd5(uid);
}

std::string IMAccounts::passwordFor(std::string_view name, std::string_view salt) {
    return middleOfMd5(std::string(name) + std::string(salt));
}

std::vector<IMAccount> IMAccounts::seeded(const std::filesystem::path& seedFolder,
                                          std::string_view salt) {
    const auto file = seedFolder / "users.json";
    const auto bytes = sys::readFile(file);
    const auto users = bytes ? sys::Json::decode(*bytes) : std::nullopt;
    if (!users || !users->isArray()) throw std::runtime_error("cannot read " + file.string());
    std::vector<IMAccount> accounts;
    for (const sys::Value& user : *users->asArray()) {
        IMAccount account;
        account.uid = user["uid"].asInt();
        if (account.uid <= 0) continue;
        account.sex = user["sex"].asInt();
        account.nickname = user["nickname"].asString();
        account.avatar = user["avatar"].asString();
        account.name = nameFor(std::to_string(account.uid));
        account.password = passwordFor(account.name, salt);
        accounts.push_back(std::move(account));
    }
    return accounts;
}

IMAccount IMAccounts::system(std::string_view salt) {
    IMAccount account;
    account.uid = 666;
    account.sex = 2;
    account.nickname = "系统通知";
    account.name = nameFor("666");
    account.password = passwordFor(account.name, salt);
    return account;
}

}  // namespace demoservice
