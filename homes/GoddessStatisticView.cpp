#include "homes/GoddessStatisticView.h"

#include "account/ReplyScope.h"

#include "account/UserInfo.h"
#include "homes/CounterText.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr std::int64_t kBuyLabelTag = 1;
constexpr std::int64_t kDressroomLabelTag = 2;
constexpr double kStatisticWidth = 320;
constexpr double kCounterHeight = 90;

// One counter: a grey card with a two-line label, its touch area tagged.
sys::ViewPtr counterArea(double x, std::int64_t tag, std::int64_t labelTag) {
    auto area =
        std::make_shared<sys::View>(sys::Rect{x, 20, kStatisticWidth / 2 - 30, kCounterHeight});
    area->setTag(tag);
    area->setBackgroundColor(sys::Color::rgb255(245, 245, 245));
    area->layer().cornerRadius = 6;
    // The two counters share the page's width whatever it is.
    area->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleLeftMargin |
                              sys::AutoresizingFlexibleRightMargin);
    auto label = std::make_shared<sys::Label>(area->bounds());
    label->setTag(labelTag);
    label->setNumberOfLines(0);
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setFont(sys::Font::system(14));
    label->setTextColor(sys::Color::rgb255(51, 51, 51));
    label->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    area->addSubview(label);
    return area;
}

[[maybe_unused]] const bool statisticNibRegistered =
    (sys::Nib::registerBuilder(
         GoddessStatisticView::kNibName,
         [](sys::Object*) -> std::vector<sys::ViewPtr> {
             auto root = std::make_shared<sys::View>(sys::Rect{0, 0, kStatisticWidth, 300});
             root->setBackgroundColor(sys::Color::whiteColor());
             root->addSubview(
                 counterArea(20, GoddessStatisticView::kFirstCounterTag, kBuyLabelTag));
             root->addSubview(counterArea(kStatisticWidth / 2 + 10,
                                          GoddessStatisticView::kFirstCounterTag + 1,
                                          kDressroomLabelTag));
             return {root};
         }),
     true);

}  // namespace

GoddessStatisticView::GoddessStatisticView(sys::Rect frame) : BaseView(frame) {}

void GoddessStatisticView::afterInit() {
    BaseView::afterInit();
    const sys::ViewPtr root = sys::Nib::loadFilling(kNibName, *this);
    if (!root) return;
    buyLabel_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kBuyLabelTag));
    dressroomLabel_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kDressroomLabelTag));
    showCounts("", "");
}

void GoddessStatisticView::requestData() {
    const std::string uid = boyinfo_ ? boyinfo_->userID() : std::string();
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", GlobalConfig::convertToString(sys::Value(uid))}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            self->showCounts(data.getStringForKey("buy_num"), data.getStringForKey("fitting_num"));
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (const auto self = scope.owner()) self->showCounts("0", "0");
        });
}

void GoddessStatisticView::showCounts(const std::string& buys, const std::string& fittings) {
    if (const auto label = buyLabel()) label->setText(CounterText::make(buys, "购买记录"));
    if (const auto label = dressroomLabel())
        label->setText(CounterText::make(fittings, "他的试衣间"));
}

void GoddessStatisticView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    const sys::Point point = touches.front().locationInView(this);
    for (std::int64_t tag = kFirstCounterTag; tag <= kLastCounterTag; ++tag) {
        const auto area = viewWithTag(tag);
        if (!area || !area->superview()) continue;
        const sys::Rect frame = area->superview()->convertRect(area->frame(), this);
        if (!frame.contains(point)) continue;
        if (block_) block_(tag - kFirstCounterTag);
        return;
    }
}
