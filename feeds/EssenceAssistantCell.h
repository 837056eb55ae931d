#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
class Timer;
}  // namespace sys
class EssenceModelItem;

// The newest feed's row of a stylist-assistant offer: the goddess's avatar, the offer's title
// and the time left as mm:ss in four digit boxes, counting down once a second on the offer's
// own deadline, on the screen or off it. When the offer has ended the row asks for the next offer
// and puts it into the entry that ended; an entry whose offers come back already ended is asked
// for again ever more slowly, on a back-off of its own.
class EssenceAssistantCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "EssenceAssistantCell";
    static constexpr const char* kNextOfferPath = "/api/user/ns_teacher";
    static constexpr double kHeight = 164;
    static constexpr double kTick = 1.0;
    static constexpr double kFirstRetryDelay = 5;
    static constexpr double kMaxRetryDelay = 300;

    using TNTableViewCell::TNTableViewCell;
    ~EssenceAssistantCell() override;

    // Shows the entry's offer and counts it down; an entry without one changes nothing.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    // Starts the one-second timer, with a first tick at once, unless it runs already.
    void setupTimeView();
    // One tick: the time left, or the end of the offer.
    void timeoutDown();
    // Shows minutes and seconds (at most 99:59).
    void refreshTimeView(std::int64_t seconds);
    // Asks for the next offer for the entry whose offer ended.
    void timeOver();

    bool isCounting() const { return timer_ != nullptr; }
    std::shared_ptr<sys::ImageView> avatarIV() const { return avatarIV_.lock(); }
    std::shared_ptr<sys::Label> goddessIntroLabel() const { return goddessIntroLabel_.lock(); }
    // The four digit boxes, left to right.
    std::vector<std::shared_ptr<sys::Label>> timeLabels() const;

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    static const bool nibRegistered_;

    std::shared_ptr<EssenceModelItem> entry() const;
    void stopTimer();
    void nextOfferArrived(const std::shared_ptr<EssenceModelItem>& asking, const sys::Value& reply);
    // Once the question for `asked` is answered: the entry shown now asks for its own next
    // offer when it ended meanwhile.
    void askForTheShownEntry(const std::shared_ptr<EssenceModelItem>& asked);
    // Asks `seconds` later for the entry shown then, when its offer has ended; replaces the
    // retry pending for an entry shown before.
    void askLater(double seconds);

    std::weak_ptr<sys::ImageView> avatarIV_;
    std::weak_ptr<sys::Label> goddessIntroLabel_;
    std::weak_ptr<sys::Label> timeLabel01_;
    std::weak_ptr<sys::Label> timeLabel02_;
    std::weak_ptr<sys::Label> timeLabel03_;
    std::weak_ptr<sys::Label> timeLabel04_;
    std::shared_ptr<sys::Timer> timer_;
    // A question for the next offer is on its way, until the engine ends it (however it ends:
    // a reply of an ended session reaches no handler, but ends the question all the same).
    bool asking_ = false;
    // Counts the questions asked: the ending of an earlier one leaves a later one asking.
    std::uint64_t questions_ = 0;
    // The retry waiting out the shown entry's back-off; 0 when none.
    sys::RunLoop::TaskId retry_ = 0;
};
