/*
 * Shows an offer, counts it down and fetches the next one when it ends. onReloadData fills the row
 * and starts a repeating timer; each tick reads the time left from the offer rather than from a
 * counter in the row, and at the end calls timeOver. That either waits through askLater or sends a
 * question, whose reply goes to nextOfferArrived and from there back to onReloadData. Rows are
 * reused while questions are out, so the back-off lives in the entry, while the timer, the pending
 * retry and the asking flag belong to the row.
 */
#include "feeds/EssenceAssistantCell.h"

#include <algorithm>
#include <cmath>

#include "account/SessionSteps.h"
#include "account/UserInfo.h"
#include "feeds/EssenceAssistantModel.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/FeedRowCard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/NSString_ImageAdjust.h"

TN_REGISTER_TABLE_CELL(EssenceAssistantCell, TNTableViewCell);

// The comma expression runs the registration during static initialisation, so the name is known
// before a row is loaded; the bool merely gives the call a place to run.
const bool EssenceAssistantCell::nibRegistered_ =
    (sys::Nib::registerBuilder(kNibName, build), true);

namespace {

const sys::Color kOfferAccent = sys::Color::rgb255(255, 100, 165);

// The parent view keeps the box alive, as the cell's own pointers are weak. Boxes are 26 wide:
// those at 94 and 124 leave a gap of 4 and end at 150, just before the colon at 152.
std::shared_ptr<sys::Label> digitBox(sys::View& parent, double x) {
    auto box = std::make_shared<sys::Label>(sys::Rect{x, 110, 26, 34});
    box->setBackgroundColor(sys::Color::white(0.2));
    box->setTextColor(sys::Color::whiteColor());
    box->setFont(sys::Font::boldSystem(20));
    box->setTextAlignment(sys::TextAlignment::Center);
    box->layer().cornerRadius = 5;
    box->setClipsToBounds(true);
    parent.addSubview(box);
    return box;
}

}  // namespace

std::vector<sys::ViewPtr> EssenceAssistantCell::build(sys::Object*) {
    auto cell = std::make_shared<EssenceAssistantCell>(sys::TableViewCellStyle::Default, kNibName);
    const double width = sys::TableViewCell::kDefaultWidth;
    const auto card = addFeedRowCard(*cell, kHeight);

    auto avatar = std::make_shared<sys::ImageView>(sys::Rect{12, 12, 70, 70});
    avatar->layer().cornerRadius = 35;
    avatar->setClipsToBounds(true);
    card->addSubview(avatar);
    cell->avatarIV_ = avatar;
    auto badge = std::make_shared<sys::Label>(sys::Rect{94, 12, 180, 20});
    badge->setText("私人搭配课堂");
    badge->setFont(sys::Font::boldSystem(15));
    badge->setTextColor(kOfferAccent);
    card->addSubview(badge);
    auto intro = std::make_shared<sys::Label>(sys::Rect{94, 36, width - 126, 50});
    intro->setFont(sys::Font::system(13));
    intro->setTextColor(sys::Color::white(0.3));
    intro->setNumberOfLines(2);
    card->addSubview(intro);
    cell->goddessIntroLabel_ = intro;
    auto left = std::make_shared<sys::Label>(sys::Rect{12, 116, 80, 22});
    left->setText("剩余时间");
    left->setFont(sys::Font::system(13));
    left->setTextColor(sys::Color::white(0.45));
    card->addSubview(left);
    cell->timeLabel01_ = digitBox(*card, 94);
    cell->timeLabel02_ = digitBox(*card, 124);
    auto colon = std::make_shared<sys::Label>(sys::Rect{152, 110, 12, 34});
    colon->setText(":");
    colon->setFont(sys::Font::boldSystem(20));
    colon->setTextAlignment(sys::TextAlignment::Center);
    card->addSubview(colon);
    cell->timeLabel03_ = digitBox(*card, 166);
    cell->timeLabel04_ = digitBox(*card, 196);
    return {cell};
}

EssenceAssistantCell::~EssenceAssistantCell() {
    stopTimer();
}

std::optional<double> EssenceAssistantCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                       std::int64_t) {
    return kHeight;
}

// Null when the row has no item or one of another type.
std::shared_ptr<EssenceModelItem> EssenceAssistantCell::entry() const {
    return std::dynamic_pointer_cast<EssenceModelItem>(modelItem());
}

std::vector<std::shared_ptr<sys::Label>> EssenceAssistantCell::timeLabels() const {
    return {timeLabel01_.lock(), timeLabel02_.lock(), timeLabel03_.lock(), timeLabel04_.lock()};
}

// The first tick, fired from setupTimeView, reads modelItem() and not `item`, so both must be the
// same entry by now. A timer that already runs is kept, because its next tick looks up whichever
// entry is shown then.
void EssenceAssistantCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto shown = std::dynamic_pointer_cast<EssenceModelItem>(item);
    if (!shown || !shown->assistantItem()) return;
    const EssenceAssistantModel& offer = *shown->assistantItem();
    if (const auto avatar = avatarIV()) {
        sys::setImageWithURL(
            avatar, imageUrlAdjustWithType(offer.user() ? offer.user()->avatarUrl() : "", 2),
            sys::Image::named("placeHolder_header"));
    }
    if (const auto intro = goddessIntroLabel()) intro->setText(offer.content());
    setupTimeView();
}

void EssenceAssistantCell::setupTimeView() {
    if (timer_) return;
    // The timer holds the row weakly: a row that goes stops counting.
    const std::weak_ptr<EssenceAssistantCell> weakCell = sys::sharedFrom(this);
    timer_ = timerInSession(kTick, true, [weakCell](sys::Timer&) {
        if (const auto cell = weakCell.lock()) cell->timeoutDown();
    });
    // timer_ has to be set before this: the first tick may find the offer ended, and stopTimer can
    // end only the timer stored there.
    timer_->fire();
}

// Clearing the pointer as well is what makes isCounting false and lets setupTimeView start a new
// timer.
void EssenceAssistantCell::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void EssenceAssistantCell::timeoutDown() {
    const auto shown = entry();
    const auto offer = shown ? shown->assistantItem() : nullptr;
    if (!offer || offer->hasEnded()) {
        // The timer stops before the question goes out, so later ticks cannot repeat it. No digits
        // are written on this path; the boxes keep what they last showed.
        stopTimer();
        timeOver();
        return;
    }
    refreshTimeView(offer->shownSeconds());
}

void EssenceAssistantCell::refreshTimeView(std::int64_t seconds) {
    // The clamp keeps each value to one digit: 6000 seconds would be 100 minutes and put "10" into
    // the first box. 299 seconds become 4 and 59, shown as 0, 4, 5, 9.
    seconds = std::clamp<std::int64_t>(seconds, 0, EssenceAssistantModel::kMaxShownSeconds);
    const std::int64_t minutes = seconds / 60;
    const std::int64_t rest = seconds % 60;
    const std::vector<std::int64_t> digits{minutes / 10, minutes % 10, rest / 10, rest % 10};
    const auto boxes = timeLabels();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]) boxes[i]->setText(std::to_string(digits[i]));
    }
}

void EssenceAssistantCell::timeOver() {
    const auto asking = entry();
    // One question at a time for the row, whichever entry it was for. An entry turned away here
    // gets its turn in askForTheShownEntry.
    if (!asking || asking_) return;
    const double now = sys::RunLoop::main().now();
    const double quietUntil = asking->nextOfferBackOff().quietUntil;
    if (now < quietUntil) {
        // Only the rest of the wait is left: quiet until 105 with the clock at 101 means 4
        // seconds.
        askLater(quietUntil - now);
        return;
    }
    const std::weak_ptr<EssenceAssistantCell> weakCell = sys::sharedFrom(this);
    // Set before the request is made, so an ending reported during the call would not be
    // overwritten.
    asking_ = true;
    const std::uint64_t question = ++questions_;
    const std::weak_ptr<EssenceModelItem> weakEntry = asking;
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kNextOfferPath, HttpRequestEngine::kGet, 0, sys::Value(sys::Dictionary{}),
        sys::sharedFrom(this),
        // An offer that came back ended may ask again at once: the question is over by then.
        [weakCell, weakEntry](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto cell = weakCell.lock();
            if (!cell) return;
            cell->asking_ = false;
            const auto ended = weakEntry.lock();
            if (ended) cell->nextOfferArrived(ended, reply);
            // If the entry that asked is gone, `ended` is null and the shown entry still gets its
            // turn.
            cell->askForTheShownEntry(ended);
        },
        [weakCell, weakEntry](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto cell = weakCell.lock();
            if (!cell) return;
            cell->asking_ = false;
            cell->askForTheShownEntry(weakEntry.lock());
        },
        [weakCell, question] {
            const auto cell = weakCell.lock();
            // Question 1's answer may already have started question 2 for another entry. The
            // ending of 1 then finds questions_ at 2 and leaves the flag set.
            if (cell && cell->questions_ == question) cell->asking_ = false;
        });
}

void EssenceAssistantCell::nextOfferArrived(const std::shared_ptr<EssenceModelItem>& asking,
                                            const sys::Value& reply) {
    auto offer = std::make_shared<EssenceAssistantModel>();
    offer->parseData(TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
    EssenceModelItem::NextOfferBackOff& backOff = asking->nextOfferBackOff();
    if (offer->hasEnded()) {
        // The wait doubles with each ended reply in a row: 5, 10, 20, 40, 80, 160 seconds, then
        // 300, where 320 is cut to the maximum.
        const double delay =
            std::min(kFirstRetryDelay * std::pow(2.0, static_cast<double>(backOff.endedReplies)),
                     kMaxRetryDelay);
        ++backOff.endedReplies;
        // This must be stored before onReloadData below: an ended offer reaches timeOver on its
        // first tick and would be asked for again at once without it.
        backOff.quietUntil = sys::RunLoop::main().now() + delay;
    } else {
        // A running offer clears the count, so the next run of ended replies starts at 5 seconds
        // again.
        backOff = {};
    }
    asking->setAssistantItem(offer);
    // A row that shows another entry by now is left untouched; the new offer waits in its entry.
    if (entry() == asking) onReloadData(asking);
}

// The row was given another entry while it asked for the one before, and that entry's offer
// ended meanwhile: its own question was held back by the one on its way, so it asks now (it
// stayed on 00:00 for good). The entry that asked is not asked for again: a failure leaves it
// as it is.
void EssenceAssistantCell::askForTheShownEntry(const std::shared_ptr<EssenceModelItem>& asked) {
    const auto shown = entry();
    // While timer_ is set, the shown entry's own tick will notice the end, so only a stopped row
    // needs this push.
    if (!shown || shown == asked || timer_ || !shown->assistantItem()) return;
    if (shown->assistantItem()->hasEnded()) timeOver();
}

void EssenceAssistantCell::askLater(double seconds) {
    if (retry_ != 0) sys::RunLoop::main().cancel(retry_);
    const std::weak_ptr<EssenceAssistantCell> weakCell = sys::sharedFrom(this);
    retry_ = postAfterInSession(seconds, [weakCell] {
        const auto cell = weakCell.lock();
        if (!cell) return;
        // Cleared before timeOver, which may post a new retry whose id must not be wiped.
        cell->retry_ = 0;
        const auto shown = cell->entry();
        // The row may show another entry by now, or a running offer. timeOver checks the back-off
        // of the entry it finds, and waits again if that one is still quiet.
        if (shown && shown->assistantItem() && shown->assistantItem()->hasEnded()) cell->timeOver();
    });
}
