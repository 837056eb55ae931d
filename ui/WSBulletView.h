#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"

class WSBulletLabel;

// Sends short texts floating across itself from right to left, one a second, each at a random
// height and speed, cycling through its texts while it runs (bullet comments).
class WSBulletView : public sys::View {
public:
    static constexpr double kInterval = 1.0;
    // Tries to find a free entry place for one text; when all are taken that tick sends nothing.
    static constexpr int kMaxPlacementTries = 8;
    // Far outside any view: the first text meets no neighbour.
    static constexpr double kNoNeighbour = 10000;

    WSBulletView(sys::Rect frame, std::vector<std::string> dataArray);
    ~WSBulletView() override;

    // Starts sending one text a second, unless already running.
    void startAnimation();
    // Stops sending; texts on their way finish it.
    void stopAnimation();
    // Appends a non-empty text; anything else is ignored.
    void addNewString(const sys::Value& value);
    // Sends the next text: the texts in order, again from the first after the last.
    void labelAnimation();
    // A label for the text whose entry corner no floating label covers; none when no such
    // place was found within kMaxPlacementTries.
    std::shared_ptr<WSBulletLabel> bulletLabelWithText(const std::string& text);

    const std::vector<std::string>& dataArray() const { return dataArray_; }
    void setDataArray(std::vector<std::string> texts) { dataArray_ = std::move(texts); }
    const std::shared_ptr<sys::Timer>& timer() const { return timer_; }
    double frontCenterY() const { return frontCenterY_; }
    // Where the next text is taken from.
    std::size_t position() const { return position_; }

private:
    bool entryIsCovered(const WSBulletLabel& label) const;

    std::vector<std::string> dataArray_;
    std::shared_ptr<sys::Timer> timer_;
    double frontCenterY_ = kNoNeighbour;
    std::size_t position_ = 0;
};
