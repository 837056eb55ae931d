#pragma once

#include <cstdint>
#include <string>

namespace demoservice {

// The goddess's side of summons in the demo: seeded men's summons she can see in the grab
// screen's banner and take part in, her call list, and the auto-grab switch, which wins her
// the most recent open summons at once when she switches it on.
struct GrabPlan {
    // Outcomes of a summons for a goddess, as the client reads "state".
    static constexpr std::int64_t kWon = 1;
    static constexpr std::int64_t kGrabbing = 2;
    static constexpr std::int64_t kLost = 3;
    static constexpr const char* kVoicePrefix = "/voice/summons/";
    static constexpr const char* kIncompleteMessage = "请先上传头像、填写昵称，再来抢单";
    static constexpr const char* kNotGoddessMessage = "只有女神可以抢单";
    static constexpr const char* kAdviceNeedsSizeMessage =
        "先在资料里填好身高体重，女神才好帮你挑哦";

    // Where the voice request of a seeded summons is served.
    static std::string voicePath(std::int64_t gid);
};

}  // namespace demoservice
