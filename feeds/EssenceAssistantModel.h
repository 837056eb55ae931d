#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/TNModelItem.h"

class UserInfo;

// A stylist-assistant offer: a goddess gives a private styling class for a limited time. The
// time left is kept as a deadline on the run loop's monotonic clock, so every offer counts down
// on its own, whether or not a row shows it.
class EssenceAssistantModel : public TNModelItem {
public:
    // The longest time a countdown shows: 99:59.
    static constexpr std::int64_t kMaxShownSeconds = 99 * 60 + 59;

    // "timeout" (seconds left) starts the countdown, "title" is the offer's text, the whole
    // object is the offering goddess.
    void parseData(const TNDataWrapper& data) override;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    // The seconds the countdown shows now as decimal text: the whole seconds before the last
    // one, so "300" reads 299 at once and 0 during its last second. 0 once it has ended.
    std::string duration() const;
    // Seconds from now; anything but a positive number counts as 0.
    void setDuration(const std::string& seconds);
    // Whole seconds until the deadline, 0 once it has passed.
    std::int64_t secondsLeft() const;
    bool hasEnded() const { return secondsLeft() == 0; }
    // When the offer ends, on the run loop's clock.
    double deadline() const { return deadline_; }
    // What the countdown shows: secondsLeft - 1, at least 0 and at most 99:59.
    std::int64_t shownSeconds() const;
    const std::string& content() const { return content_; }

private:
    std::shared_ptr<UserInfo> user_;
    double deadline_ = 0;
    std::string content_;
};
