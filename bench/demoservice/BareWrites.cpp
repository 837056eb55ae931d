/*
 * Fills a store with test rows, sends timed requests to a running service, and answers purchase
 * reports through a route of its own. The steps feed each other: addMen prints numbers and tokens
 * in the form menOf reads back, addReports spreads its rows over the men already in the store, and
 * drive takes its men from that printed list. Both the generated reports and the route's handler
 * key their rows with paidDigest and tradeDigest, so the handler's lookups work the same on seeded
 * and new rows. Building, signing and encoding a request happen before the clock starts.
 */
#include "bench/demoservice/BareWrites.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiReply.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/Store.h"

namespace benchwrites {
namespace {

using demoservice::Row;
using demoservice::Store;
using Params = std::vector<std::pair<std::string, std::string>>;

// The numbers of the men the bench adds: none of the seeds'.
constexpr std::int64_t kFirstMobile = 13'700'000'000;
// The goddess and goods a report and a payment name (seeded).
constexpr const char* kGoddess = "2001";
constexpr const char* kGoods = "30002";
// As the service keeps them.
constexpr std::int64_t kKeptReports = 100'000;
// Compared after the day's count has been raised: a buyer's 300th new trade of the day still
// passes and the 301st is turned away.
constexpr std::int64_t kDailyReports = 300;

// Wall-clock time, as tokens and service days need it; drive times requests with the steady clock
// instead, which clock adjustments can't disturb.
std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins the pairs in their given order, so a=1 and b=2 give a=1&b=2. Only values are escaped: a
// key must already be fit for a form or query, as the literal names used here are.
std::string encoded(const Params& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += (text.empty() ? "" : "&") + key + "=" + sys::percentEscape(value, "-._~");
    }
    return text;
}

// Signs the parameters as they stand and appends the result as s, which therefore isn't part of
// what is signed; the handler leaves s out in the same way. If sign gives nothing, the parameters
// go back without an s.
Params signedParams(Params params, const demoservice::RequestSignature& signature) {
    demoservice::RequestSignature::Plain plain(params.begin(), params.end());
    if (const auto s = signature.sign(plain)) params.emplace_back("s", *s);
    return params;
}

// A trade of `count` orders of 19 digits from `first` on, joined as the app joins them.
std::string orders(std::int64_t first, int count) {
    // Adding the id to 10^18 keeps the number at 19 digits however small the id is: orders(0, 2)
    // gives 1000000000000000000,1000000000000000001. A count of 0 gives an empty string.
    std::string text;
    for (std::int64_t id = first; id < first + count; ++id) {
        text += (text.empty() ? "" : ",") + std::to_string(1'000'000'000'000'000'000 + id);
    }
    return text;
}

// The digests a purchase report is looked up by, as the service makes them: of its paid
// orders (none without), and of its whole trade (none when it names nothing).
std::string paidDigest(const std::string& paid) {
    return paid.empty() ? "" : sys::Digest::sha1Hex(paid);
}
std::string tradeDigest(const std::string& paid, const std::string& failed, const std::string& id) {
    if (paid.empty() && failed.empty() && id.empty()) return "";
    // Encoding the three parts as a JSON array keeps their borders: an order listed as paid and
    // the same order listed as failed give different digests, which a plain join of the parts
    // would not.
    return sys::Digest::sha1Hex(sys::Json::encode(sys::Value::array({paid, failed, id})));
}

struct Man {
    std::string mobile;
    std::string token;
};

// Reads pairs separated by white space. A file that can't be opened gives an empty list, and a
// last number without a token is dropped.
std::vector<Man> menOf(const std::filesystem::path& file) {
    std::vector<Man> men;
    std::ifstream in(file);
    for (Man man; in >> man.mobile >> man.token;) men.push_back(man);
    return men;
}

// The 6-digit code of the latest "SMS" to `mobile` in the service's log, read from `from` on
// (from the start of a log that was rotated meanwhile).
std::string loggedCode(const std::filesystem::path& log, std::uintmax_t from,
                       const std::string& mobile) {
    std::ifstream in(log, std::ios::binary);
    in.seekg(0, std::ios::end);
    // When the log can't be opened, tellg gives -1, which turns into a huge size here; the seek
    // and the reads then fail on the bad stream and the result is an empty code.
    const auto size = static_cast<std::uintmax_t>(in.tellg());
    in.seekg(static_cast<std::streamoff>(from <= size ? from : 0));
    const std::string mark = "code for " + mobile + ": ";
    std::string code;
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find(mark); at != std::string::npos) {
            // Overwritten by each later match, so the last one in the log wins. A line that ends
            // early gives fewer than six characters.
            code = line.substr(at + mark.size(), 6);
        }
    }
    return code;
}

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    // The error_code overload doesn't throw. A log that doesn't exist yet counts as 0 bytes, so
    // loggedCode then reads it from the start.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// The envelope's errCode of a reply; -1 for no reply or no envelope.
std::int64_t errCodeOf(const httplib::Result& reply) {
    if (!reply) return -1;
    const auto json = sys::Json::decode(reply->body);
    return json && (*json)["errCode"].isNumber() ? (*json)["errCode"].asInt() : -1;
}

}  // namespace

int addMen(const std::filesystem::path& folder, int count) {
    Store store(folder / "demo.sqlite");
    Store::Transaction adding(store);
    const std::int64_t now = secondsNow();
    for (int i = 0; i < count; ++i) {
        const std::string mobile = std::to_string(kFirstMobile + i);
        // A sex of 1 matters: the report handler records a purchase just for buyers who have it.
        store.run("INSERT INTO users (mobile, nickname, sex, isFirst) VALUES (?, ?, 1, 0)",
                  {mobile, "买家" + std::to_string(i)});
        // The new row's id is taken as an argument, before issue runs, so nothing issue inserts
        // can replace it as the last insert.
        const std::string token =
            demoservice::SessionTokens::issue(store, store.lastInsertId(), now);
        std::printf("%s %s\n", mobile.c_str(), token.c_str());
    }
    adding.commit();
    return 0;
}

int addReports(const std::filesystem::path& folder, int count) {
    Store store(folder / "demo.sqlite");
    Store::Transaction adding(store);
    const auto men = store.query("SELECT uid FROM users WHERE mobile >= ? ORDER BY uid",
                                 {std::to_string(kFirstMobile)});
    if (men.empty()) {
        std::fprintf(stderr, "drapolix_bare_demo_service: add the men first\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        // Of every three rows the third is a visit: i = 0 and 1 are purchases, 2 is a visit, 3 and
        // 4 are purchases again.
        const bool visit = i % 3 == 2;
        // Each i owns a block of 200 ids: i = 1 pays 200 to 299 and fails 300 to 399, so no two
        // generated trades share an order. Widening i before the multiplication keeps large counts
        // from overflowing int.
        const std::string paid = visit ? "" : orders(std::int64_t{i} * 200, 100);
        const std::string failed = visit ? "" : orders(std::int64_t{i} * 200 + 100, 100);
        sys::Dictionary params;
        params.set("device_os", "ios");
        params.set("disdetailed_id", "");
        if (!visit) params.set("error_oid", failed);
        params.set("gid", kGoods);
        params.set("sys_ver", "8.1");
        if (!visit) params.set("tb_oid", paid);
        params.set("type", "4");
        params.set("uid", kGoddess);
        params.set("version", "1.0.0");
        store.run(
            "INSERT INTO goods_reports (kind, uid, params, paid_digest, trade_digest)"
            " VALUES (?, ?, ?, ?, ?)",
            {visit ? "visit" : "purchase", men[static_cast<std::size_t>(i) % men.size()].get("uid"),
             sys::Json::encode(sys::Value(std::move(params))), paidDigest(paid),
             tradeDigest(paid, failed, "")});
    }
    adding.commit();
    // Runs after the commit because SQLite refuses a checkpoint inside an open write transaction.
    // In WAL mode it moves the logged pages into the database file and empties the log, so later
    // measurements don't start with that work pending.
    store.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}

int drive(const std::string& what, const std::string& url, const std::filesystem::path& menFile,
          int first, int count, const std::filesystem::path& log) {
    const demoservice::RequestSignature signature(sys::Config::shared().signingSalt());
    const std::vector<Man> men = menOf(menFile);
    if (men.empty()) return 1;
    std::mt19937_64 random(std::random_device{}());
    // Goes in front of each payment's nonce, since the request numbers alone would repeat when a
    // run starts from the same `first`.
    const std::string run = demoservice::randomHex(8);
    std::optional<httplib::Client> client;
    std::string address;
    std::vector<double> took;
    for (int i = 0; i < count; ++i) {
        // Wraps around when there are more requests than men.
        const Man& man = men[static_cast<std::size_t>(first + i) % men.size()];
        // A client address of its own for every ten sign-ins: an address gets twenty codes an
        // hour.
        const int n = first + i;
        const std::string wanted = what == "sign-in" ? "127.1." + std::to_string(n / 10 / 250) +
                                                           "." + std::to_string(n / 10 % 250 + 1)
                                                     : "127.0.0.1";
        // The client is rebuilt just when the address changes, so reports and payments keep one
        // client for the whole run, while sign-ins get a new one every ten requests.
        if (!client || wanted != address) {
            client.emplace(url);
            client->set_keep_alive(true);
            client->set_tcp_nodelay(true);
            client->set_interface(wanted);
            address = wanted;
        }
        // Each branch prepares its request here and the call further down runs it, so that the
        // timed part is the same for all kinds.
        std::function<httplib::Result()> request;
        if (what == "report") {
            // The shift leaves 44 random bits, so four times the value plus 10^18 still has 19
            // digits and fits in 64 bits. Steps of four with three orders each keep different
            // trades apart: trade 5 uses ids 20 to 22, trade 6 uses 24 to 26.
            const std::int64_t trade = static_cast<std::int64_t>(random() >> 20);
            const Params form = signedParams({{"token", man.token},
                                              {"uid", kGoddess},
                                              {"gid", kGoods},
                                              {"tb_oid", orders(trade * 4, 3)},
                                              {"error_oid", ""},
                                              {"type", "4"},
                                              {"disdetailed_id", ""},
                                              {"device_os", "ios"},
                                              {"version", "1.0.0"},
                                              {"sys_ver", "8.1"}},
                                             signature);
            // The body is encoded while the lambda is made, outside the timing, and is owned by
            // it, since form is gone by the time the request runs.
            request = [&, body = encoded(form)] {
                return client->Post("/api/goods/tbcount", body,
                                    "application/x-www-form-urlencoded");
            };
        } else if (what == "payment") {
            const Params query = signedParams({{"token", man.token},
                                               {"uid", kGoddess},
                                               {"price", "1"},
                                               {"type", "3"},
                                               {"msg", "恭喜发财"},
                                               {"nonce", run + "-" + std::to_string(n)},
                                               {"device_os", "ios"},
                                               {"version", "1.0.0"},
                                               {"sys_ver", "8.1"}},
                                              signature);
            request = [&, target = "/callback/pay/pay_lists?" + encoded(query)] {
                return client->Get(target);
            };
        } else if (what == "sign-in") {
            // Measured before the code is asked for, so that loggedCode skips older codes for the
            // same number.
            const std::uintmax_t logged = sizeOf(log);
            const auto s = signature.signTwice({{"mobile", man.mobile}}, {"mobile"});
            // Asking for the code isn't timed; a sign-in's figure covers the login request alone.
            if (errCodeOf(client->Post(
                    "/api/user/code", encoded({{"mobile", man.mobile}, {"s", s.value_or("")}}),
                    "application/x-www-form-urlencoded")) != demoservice::kSuccess) {
                std::fprintf(stderr, "drapolix_bare_demo_service: no code for %s\n",
                             man.mobile.c_str());
                return 1;
            }
            // Relies on the service having written the code to its log by the time it answers the
            // request above. If no code is found, the login goes out with an empty one.
            const Params form = signedParams(
                {{"mobile", man.mobile}, {"code", loggedCode(log, logged, man.mobile)}}, signature);
            request = [&, body = encoded(form)] {
                return client->Post("/api/user/mobile_login", body,
                                    "application/x-www-form-urlencoded");
            };
        } else {
            std::fprintf(stderr, "drapolix_bare_demo_service: nothing to drive as %s\n",
                         what.c_str());
            return 2;
        }
        const auto began = std::chrono::steady_clock::now();
        const httplib::Result reply = request();
        // The clock is read before the reply is decoded, so checking the envelope doesn't count.
        took.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
        // The first refused request ends the run without figures, so the printed percentiles come
        // from successful requests alone.
        if (const std::int64_t code = errCodeOf(reply); code != demoservice::kSuccess) {
            std::fprintf(stderr, "drapolix_bare_demo_service: %s %d answered %lld: %s\n",
                         what.c_str(), n, static_cast<long long>(code),
                         reply ? reply->body.c_str() : "no reply");
            return 1;
        }
    }
    double sum = 0;
    for (const double us : took) sum += us;
    std::sort(took.begin(), took.end());
    const auto percentile = [&](double p) {
        // Picks a measured value without interpolating: with 10 samples 0.5 takes index 5, and
        // both 0.9 and 0.99 take index 9. It needs the sorted order made above, and min holds the
        // index within the list.
        return took[std::min(took.size() - 1, static_cast<std::size_t>(p * took.size()))];
    };
    std::printf("%zu %.1f %.1f %.1f %.1f\n", took.size(), sum / took.size(), percentile(0.5),
                percentile(0.9), percentile(0.99));
    return 0;
}

void serveReports(httplib::Server& server, const std::filesystem::path& file,
                  const demoservice::RequestSignature& signature) {
    // One writer, one request at a time, as the service's StorePool.
    auto writer = std::make_shared<std::pair<std::mutex, std::optional<Store>>>();
    // The route shares ownership of the writer, which so outlives this function, and has its own
    // copy of the path. The signature is held by reference and must live as long as the server
    // handles requests.
    server.Post("/api/goods/tbcount", [writer, file, &signature](const httplib::Request& req,
                                                                 httplib::Response& res) {
        demoservice::RequestSignature::Plain plain;
        for (const auto& [key, value] : req.params) {
            // A name sent more than once keeps its last value, and that is what gets signed.
            if (key != "s") plain[key] = value;
        }
        const auto expected = signature.sign(plain);
        // Like the other early returns below, this one sets no envelope, which drive counts as a
        // refusal.
        if (!expected || *expected != req.get_param_value("s")) return;
        // Held until the handler returns, because the server may run handlers on several threads
        // and they share this one connection.
        std::lock_guard lock(writer->first);
        // Opened by the first request whose signature matches, then reused, so later requests
        // don't pay for opening the store.
        if (!writer->second) writer->second.emplace(file);
        Store& store = *writer->second;
        Store::Transaction transaction(store);
        const std::int64_t now = secondsNow();
        const auto uid = demoservice::SessionTokens::userFor(store, plain["token"], now);
        if (!uid) return;
        // The report's parameters as one JSON object, without the token.
        sys::Dictionary kept;
        // Must come before the lookups by name below: reading an absent name with [] adds it with
        // an empty value, which would then end up in the kept JSON.
        for (const auto& [key, value] : plain) {
            if (key != "token") kept.set(key, value);
        }
        const std::string params = sys::Json::encode(sys::Value(std::move(kept)));
        const std::string paid = plain["tb_oid"];
        const std::string paidKey = paidDigest(paid);
        const std::string tradeKey = tradeDigest(paid, plain["error_oid"], plain["trade_id"]);
        // A repeated trade skips the count and the writes below but still gets the success reply.
        // A report that names no orders and no trade has an empty key and is treated as new each
        // time.
        const bool again = !tradeKey.empty() &&
                           store
                               .queryOne(
                                   "SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = ?"
                                   " AND paid_digest = ? AND trade_digest = ?",
                                   {*uid, paidKey, tradeKey})
                               .has_value();
        if (!again) {
            const std::int64_t day = demoservice::serviceDayStart(now);
            // Drops the counts of earlier days, so the table holds no more than the current day's
            // buyers.
            store.run("DELETE FROM goods_report_counts WHERE day < ?", {day});
            // Inserts 1 or raises the existing count in a single statement; RETURNING gives a row
            // in both cases, which is why counted is read without a check.
            const auto counted = store.queryOne(
                "INSERT INTO goods_report_counts (buyer, day, n) VALUES (?, ?, 1)"
                " ON CONFLICT (buyer, day) DO UPDATE SET n = n + 1 RETURNING n",
                {"user " + std::to_string(*uid), day});
            if (counted->get("n").asInt() > kDailyReports) return;
            const auto goods = store.queryOne("SELECT gid FROM goods WHERE gid = ?",
                                              {sys::TextNumbers::integerValue(plain["gid"])});
            // Paid orders count as a purchase once per user. If a user first reports paid A and
            // later paid A with failed B, the trade digest differs and the second report is kept,
            // but it adds no purchase or sale. Unknown goods likewise leave just the report.
            if (!paid.empty() && goods &&
                !store.queryOne("SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = ?"
                                " AND paid_digest = ?",
                                {*uid, paidKey})) {
                // The uid must belong to a user whose sex is 0; otherwise the purchase is stored
                // with goddess 0 and no shop sale is added.
                const auto goddess =
                    store.queryOne("SELECT uid FROM users WHERE uid = ? AND sex = 0",
                                   {sys::TextNumbers::integerValue(plain["uid"])});
                const auto buyer = store.queryOne("SELECT * FROM users WHERE uid = ?", {*uid});
                if (buyer && buyer->get("sex").asInt() == 1) {
                    store.run(
                        "INSERT INTO goods_purchases (uid, gid, goddess_uid, type, detailid)"
                        " VALUES (?, ?, ?, ?, ?)",
                        {*uid, goods->get("gid"),
                         goddess ? goddess->get("uid") : sys::Value(std::int64_t{0}), plain["type"],
                         plain["disdetailed_id"]});
                    store.run("UPDATE users SET goods_buy_num = goods_buy_num + 1 WHERE uid = ?",
                              {*uid});
                }
                if (goddess) {
                    store.run(
                        "INSERT INTO shop_sales (uid, gid, sale_num) VALUES (?, ?, 1)"
                        " ON CONFLICT (uid, gid) DO UPDATE SET sale_num = sale_num + 1",
                        {goddess->get("uid"), goods->get("gid")});
                }
            }
            // Follows the two lookups by digest, which would otherwise find this very row and take
            // the report for a repeat.
            store.run(
                "INSERT INTO goods_reports (kind, uid, params, paid_digest, trade_digest)"
                " VALUES ('purchase', ?, ?, ?, ?)",
                {*uid, params, paidKey, tradeKey});
            // The bound goes by id, not by counting rows: after inserting id 100005, ids up to 5
            // go and at most 100000 remain. It has to follow the report's insert directly, as
            // lastInsertId refers to the latest one.
            store.run("DELETE FROM goods_reports WHERE id <= ?",
                      {store.lastInsertId() - kKeptReports});
        }
        // The log lines and the reply come after the commit, so a success is not announced before
        // the report is stored.
        transaction.commit();
        demoservice::writeLog("purchase reported by user " + std::to_string(*uid) + ": " +
                              demoservice::loggedValue(params, 1000));
        demoservice::writeLog("POST " + req.path + " -> 200 (signature ok; user " +
                              std::to_string(*uid) + ")");
        res.set_content(demoservice::ApiReply::success().json(), "application/json; charset=utf-8");
    });
}

}  // namespace benchwrites
