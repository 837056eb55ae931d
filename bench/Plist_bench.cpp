// Reading the user-defaults file at start-up: our bounded readers against libplist's own parser
// on the same bytes, which then turns its node tree into the same values (what a reader built
// on libplist would hand on).
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/foundation/Plist.h"

namespace {

// A settings file as the app grows it: flags, numbers, texts, a search history, dates.
sys::Value settings() {
    // The dictionary has 122 entries: 40 flags, 40 numbers, 40 texts, the history and the date.
    // The flags alternate from true at 0, and the numbers run from 0 to 39,000.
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
    // A whole number of seconds, so the date comes through the XML form, which has no fractions,
    // unchanged and the equality check below can hold.
    values->set("AlertDate", sys::Date{1700000000});
    return sys::Value(values);
}

// Both forms are encoded at the first call, whichever is asked for, and live until the program
// ends, so the reference stays valid and no encoding falls inside a timed loop.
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
    // Bytes per pass times passes, which the library reports as throughput; the two parsers can be
    // compared on it for each format.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_PlistDecode, binary, sys::Plist::Format::Binary);
BENCHMARK_CAPTURE(BM_PlistDecode, xml, sys::Plist::Format::Xml);

// libplist's node as the same value our readers make.
sys::Value toValue(plist_t node) {
    // Calls itself for the children of arrays and dictionaries. The nodes are only borrowed: the
    // tree stays with the caller, who frees the root once the values are made.
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return sys::Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // The numbers in settings() are between 0 and 39,000, so the signed type holds them
            // unchanged.
            return sys::Value(static_cast<std::int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return sys::Value(v);
        }
        case PLIST_STRING: {
            // libplist hands out its own allocated copy of the text, which must be freed here
            // after the value has taken the characters.
            char* text = nullptr;
            plist_get_string_val(node, &text);
            sys::Value value(std::string(text ? text : ""));
            std::free(text);
            return value;
        }
        case PLIST_DATE: {
            int32_t seconds = 0, micro = 0;
            // For AlertDate the seconds come back as 721692800 with no microseconds; adding
            // 978307200 gives the 1700000000 that settings() put in.
            plist_get_date_val(node, &seconds, &micro);
            // libplist counts from 2001, the values from 1970.
            return sys::Value(sys::Date{seconds + 978307200.0 + micro / 1e6});
        }
        case PLIST_ARRAY: {
            auto array = std::make_shared<sys::Array>();
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                array->push_back(toValue(plist_array_get_item(node, i)));
            return sys::Value(array);
        }
        case PLIST_DICT: {
            auto dict = std::make_shared<sys::Dictionary>();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            char* key = nullptr;
            plist_t item = nullptr;
            // The end is marked by a null item, not by a count, so an empty dictionary never
            // enters the loop.
            for (plist_dict_next_item(node, it, &key, &item); item;
                 plist_dict_next_item(node, it, &key, &item)) {
                dict->set(key, toValue(item));
                // Each key is a fresh allocation that belongs to the caller, as does the iterator
                // freed after the loop; the item belongs to the tree and must not be freed.
                std::free(key);
                key = nullptr;
            }
            std::free(it);
            return sys::Value(dict);
        }
        default:
            // Node kinds without a case become an empty value; settings() produces none of them.
            return sys::Value();
    }
}

void BM_BareLibplistParse(benchmark::State& state, sys::Plist::Format format) {
    const sys::Data& bytes = encoded(format);
    {
        // Checked once before the timing: if the converted tree did not equal the settings, the
        // two benchmarks would not be doing the same work. The tree is freed before the result is
        // looked at, so both ways out release it.
        plist_t root = nullptr;
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<uint32_t>(bytes.size()), &root);
        const bool same = toValue(root) == settings();
        plist_free(root);
        if (!same) {
            state.SkipWithError("libplist's values differ from ours");
            return;
        }
    }
    for (auto _ : state) {
        plist_t root = nullptr;
        // One call serves both formats, as libplist tells binary from XML by the bytes themselves.
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<uint32_t>(bytes.size()), &root);
        sys::Value value = toValue(root);
        benchmark::DoNotOptimize(value);
        // Freed in every iteration, so releasing the node tree is part of the measured cost, along
        // with parsing and conversion.
        plist_free(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_BareLibplistParse, binary, sys::Plist::Format::Binary);
BENCHMARK_CAPTURE(BM_BareLibplistParse, xml, sys::Plist::Format::Xml);

}  // namespace
