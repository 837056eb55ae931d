#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace demoservice {

// How the demo answers a man's summon ("/api/tools/call_info"): six seeded goddesses answer
// one after another, the first a few seconds after the upload, so the whole summon can be
// watched; the man may summon a few times a day.
struct SummonPlan {
    static constexpr std::int64_t kDailyCalls = 5;
    static constexpr std::size_t kAnswers = 6;
    // A summon stays open a little longer than the client's 180-second countdown.
    static constexpr std::int64_t kOpenSeconds = 200;
    static constexpr const char* kQuotaUsedMessage = "你今天的5次召唤已经用完，女神明天继续等你哦~";

    // Seconds after the upload at which answer `index` (from 0) arrives.
    static constexpr std::int64_t answerDelay(std::int64_t index) { return 4 + 3 * index; }

    // The number of frames of an AMR-NB file ("#!AMR\n" and whole frames, at least one); none
    // for anything else.
    static std::optional<std::size_t> amrFrameCount(std::string_view bytes);
};

}  // namespace demoservice
