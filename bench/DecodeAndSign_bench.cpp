// Decoding a goods page reply and signing request parameters: the two costs every list
// screen pays per page. Only the JSON decoding has a baseline (nlohmann on the same bytes);
// decoding into the list model and signing have none.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/foundation/Json.h"
#include "shell/TNDataWrapper.h"
#include "shell/XAuthSign.h"
#include "ui/CommonListModel.h"

namespace {

// About 300 KB: a page of 1,000 goods as the service sends them.
std::string goodsPageReply() {
    std::string items;
    for (int i = 0; i < 1000; ++i) {
        // The comma goes before every item but the first, so the array has no trailing comma,
        // which strict JSON parsers reject.
        if (i) items += ',';
        // Item 7, for example, gets "100007" as both id and gid. The fields mix strings, integers,
        // a fraction, a nested array and multi-byte text, so a parser meets more than one kind of
        // value.
        items +=
            R"({"id":")" + std::to_string(100000 + i) + R"(","gid":")" +
            std::to_string(100000 + i) +
            R"(","name":"春季新款修身衬衫男士长袖纯棉商务休闲","title":"Slim fit cotton shirt, long sleeves",)"
            R"("photo":"http://img.example.test/goods/)" +
            std::to_string(i) +
            R"(.jpg_300x300.jpg","price":"199.00","point":12,"status":0,"open_iid":"AAHd5d-)" +
            std::to_string(i) + R"(","islike":"1","size":"XL","tags":["衬衫","商务"],"score":4.5})";
    }
    return R"({"errCode":200,"errMsg":"","data":{"nextpage":"20","list":[)" + items + "]}}";
}

const std::string& reply() {
    // Built on the first call and kept for the process, so the benchmarks here parse the same
    // bytes and later calls cost no string building.
    static const std::string text = goodsPageReply();
    return text;
}

void BM_BareNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        // The parsed tree is local to the loop body, so freeing it is timed along with the parse,
        // as it is for the decoded value in BM_JsonDecodeToValue.
        auto json = nlohmann::json::parse(reply());
        benchmark::DoNotOptimize(json);
    }
    // Total bytes over all rounds, which the library reports as a rate; size() counts bytes, not
    // characters.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_BareNlohmannParse);

void BM_JsonDecodeToValue(benchmark::State& state) {
    for (auto _ : state) {
        auto value = sys::Json::decode(reply());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_JsonDecodeToValue);

void BM_DecodeIntoCommonListModel(benchmark::State& state) {
    for (auto _ : state) {
        // The decode is repeated inside the timing, so the model's own share is roughly this time
        // less that of BM_JsonDecodeToValue.
        auto value = sys::Json::decode(reply());
        // A new model each round keeps rows of earlier rounds from piling up.
        CommonListModel model;
        model.parseData(TNDataWrapper::dataWrapperWithObject(*value), 0);
        benchmark::DoNotOptimize(model.modelItemArray().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_DecodeIntoCommonListModel);

void BM_SignTwelveParameters(benchmark::State& state) {
    // Numbers sit among the strings (gid, max_price), and keyword holds a space and non-ASCII
    // text.
    const sys::Dictionary params{{"token", "3f2a9c1e7b5d4a60"},
                                 {"device_os", "ios"},
                                 {"version", "2.3.1"},
                                 {"sys_ver", "9.3"},
                                 {"nextpage", "20"},
                                 {"uid", "10086"},
                                 {"gid", 123456},
                                 {"keyword", "春季 衬衫"},
                                 {"sort", "price_desc"},
                                 {"min_price", "99.5"},
                                 {"max_price", 500},
                                 {"cid", "7"}};
    for (auto _ : state) {
        // Each round signs its own copy, so nothing a call writes there reaches the next round;
        // the copying is timed too.
        sys::Dictionary copy = params;
        XAuthSign::encryptionWithValueParams(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SignTwelveParameters);

}  // namespace
