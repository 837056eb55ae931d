// Reading the user-defaults file at start-up: our bounded readers against libplist's own parser
// on the same bytes (libplist builds its node tree only; converting it to values costs more).
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <string>

#include "platform/foundation/Plist.h"

namespace {

// A settings file as the app grows it: flags, numbers, texts, a search history, dates.
sys::Value settings() {
    auto values = std::make_shared<sys::Dictionary>();
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        values->set("CONFIG_FLAG_" + n, i % 2 == 0);
        values->set("count_" + n, i * 1000);
        values->set("text_" + n, "女神推荐 " + n);
    }
    auto history = std::make_shared<sys::Array>();
    for (int i = 0; i < 50; ++i) history->push_back("衬衫 " + std::to_string(i));
    values->set("history", sys::Value(history));
    values->set("AlertDate", sys::Date{1700000000});
    return sys::Value(values);
}

const sys::Data& encoded(sys::Plist::Format format) {
    static const sys::Data binary = *sys::Plist::encode(settings(), sys::Plist::Format::Binary);
    static const sys::Data xml = *sys::Plist::encode(settings(), sys::Plist::Format::Xml);
    return format == sys::Plist::Format::Binary ? binary : xml;
}

void BM_PlistDecode(benchmark::State& state, sys::Plist::Format format) {
    const sys::Data& bytes = encoded(format);
    for (auto _ : state) {
        auto value = sys::Plist::decode(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_PlistDecode, binary, sys::Plist::Format::Binary);
BENCHMARK_CAPTURE(BM_PlistDecode, xml, sys::Plist::Format::Xml);

void BM_BareLibplistParse(benchmark::State& state, sys::Plist::Format format) {
    const sys::Data& bytes = encoded(format);
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<uint32_t>(bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_BareLibplistParse, binary, sys::Plist::Format::Binary);
BENCHMARK_CAPTURE(BM_BareLibplistParse, xml, sys::Plist::Format::Xml);

}  // namespace
