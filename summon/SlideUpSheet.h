#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/Nib.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"

namespace sys {
class Label;
}

// How the summon's two full-window sheets (the request panel and the choice sheet) come and
// go: each lies in the key window just below the screen and slides up by its own height to
// show; its dimming view fades in once it is up and vanishes at once when it leaves.
class SlideUpSheet {
public:
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kDimDuration = 0.2;
    static constexpr double kDimAlpha = 0.5;

    SlideUpSheet() = delete;

    // The sheet the interface file `nibName` builds (its builder registered on first use),
    // given `frame` and closed by a downward swipe; null when the file builds no Sheet.
    template <class Sheet>
    static std::shared_ptr<Sheet> load(const char* nibName, const sys::Nib::Builder& build,
                                       sys::Rect frame) {
        [[maybe_unused]] static const bool registered =
            (sys::Nib::registerBuilder(nibName, build), true);
        const auto views = sys::Nib::loadNibNamed(nibName);
        auto sheet = views.empty() ? nullptr : std::dynamic_pointer_cast<Sheet>(views[0]);
        if (!sheet) return nullptr;
        sheet->setFrame(frame);
        const std::weak_ptr<Sheet> weakSheet = sheet;
        addSwipeDownToClose(*sheet, weakSheet, [weakSheet] {
            if (const auto s = weakSheet.lock()) s->viewShow(false, true);
        });
        return sheet;
    }
    // For the builders: the dimming view over the whole sheet (black, transparent, hidden) and
    // the white card of `height` at its bottom.
    static std::shared_ptr<sys::Label> addDimming(sys::View& sheet);
    static std::shared_ptr<sys::View> addCard(sys::View& sheet, double height);

    // Slides the sheet up (show) or down by its own height, over kSlideDuration when animated.
    static void slide(const std::shared_ptr<sys::View>& sheet,
                      const std::shared_ptr<sys::View>& dimming, bool show, bool animated);
    // A downward swipe over the sheet runs `close` once it has ended.
    static void addSwipeDownToClose(sys::View& sheet, std::weak_ptr<const void> owner,
                                    std::function<void()> close);
    // Whether a touch ended outside the content area.
    static bool endedOutside(const std::vector<sys::Touch>& touches, const sys::View& content);
};
