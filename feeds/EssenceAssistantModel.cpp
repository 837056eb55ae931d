/*
 * Turns the reply's seconds into a fixed deadline once, at parsing; each later reading subtracts
 * the clock from it, so nothing needs to tick.
 */
#include "feeds/EssenceAssistantModel.h"

#include <algorithm>
#include <cmath>

#include "account/UserInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "shell/TNDataWrapper.h"

void EssenceAssistantModel::parseData(const TNDataWrapper& data) {
    user_ = std::make_shared<UserInfo>();
    user_->parseData(data);
    setDuration(data.getStringForKey("timeout"));
    content_ = data.getStringForKey("title");
}

void EssenceAssistantModel::setDuration(const std::string& seconds) {
    const std::int64_t left = std::max<std::int64_t>(sys::TextNumbers::integerValue(seconds), 0);
    deadline_ = sys::RunLoop::main().now() + static_cast<double>(left);
}

std::int64_t EssenceAssistantModel::secondsLeft() const {
    // Rounding up counts a started second as whole: 0.2 seconds before the deadline this gives 1,
    // so hasEnded is still false while shownSeconds already reads 0.
    const double left = std::ceil(deadline_ - sys::RunLoop::main().now());
    return left > 0 ? static_cast<std::int64_t>(left) : 0;
}

std::int64_t EssenceAssistantModel::shownSeconds() const {
    return std::clamp<std::int64_t>(secondsLeft() - 1, 0, kMaxShownSeconds);
}

std::string EssenceAssistantModel::duration() const {
    return std::to_string(std::max<std::int64_t>(secondsLeft() - 1, 0));
}
