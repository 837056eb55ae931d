#pragma once

#include <functional>
#include <utility>

namespace sys {

// The download on its way into one picture of a view: an image view's image, or a button's
// image or background image for one state. Setting that picture ends it, so a picture that
// arrives late never replaces the one set since (an image view reused for another person, a
// button put back as it was); a view that goes ends it too. Main thread only.
class PictureLoad {
public:
    PictureLoad() = default;
    ~PictureLoad() { end(); }
    PictureLoad(const PictureLoad&) = delete;
    PictureLoad& operator=(const PictureLoad&) = delete;

    // A load now on its way; `stop` ends it, so that neither its picture nor its completion
    // comes. The load followed before is ended first.
    void follow(std::function<void()> stop) {
        end();
        stop_ = std::move(stop);
    }
    // The load's picture came: nothing is on its way any more.
    void arrived() { stop_ = nullptr; }
    // Ends the load on its way, if any.
    void end() {
        if (auto stop = std::exchange(stop_, nullptr)) stop();
    }
    bool onItsWay() const { return static_cast<bool>(stop_); }

private:
    std::function<void()> stop_;
};

}  // namespace sys
