#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"

// How the summon's two full-window sheets (the request panel and the choice sheet) come and
// go: each lies in the key window just below the screen and slides up by its own height to
// show; its dimming view fades in once it is up and vanishes at once when it leaves.
class SlideUpSheet {
public:
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kDimDuration = 0.2;
    static constexpr double kDimAlpha = 0.5;

    SlideUpSheet() = delete;

    // Slides the sheet up (show) or down by its own height, over kSlideDuration when animated.
    static void slide(const std::shared_ptr<sys::View>& sheet,
                      const std::shared_ptr<sys::View>& dimming, bool show, bool animated);
    // A downward swipe over the sheet runs `close` once it has ended.
    static void addSwipeDownToClose(sys::View& sheet, std::weak_ptr<const void> owner,
                                    std::function<void()> close);
    // Whether a touch ended outside the content area.
    static bool endedOutside(const std::vector<sys::Touch>& touches, const sys::View& content);
};
