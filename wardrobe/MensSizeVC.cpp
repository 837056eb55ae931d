/*
 * Edits three sizes on one screen, each index standing for one size: 0 height, 1 weight, 2 year of
 * birth. The views are built first, then filled from the signed-in user's record, and the service
 * is asked only when one of the three is missing. values_ holds the texts that the labels show and
 * that a save sends; it is rewritten from the sliders after each fill, so the three agree.
 * touched_ keeps a late load from moving a slider the man has already handled. Replies reach the
 * screen through a scope whose owner may be gone by then.
 */
#include "wardrobe/MensSizeVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/AHKSlider.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(MensSizeVC, TNBaseViewController);

namespace {

// Captions, row centres, kChanges, SizeSlider::kRanges and SizeSlider::kKeys are all read with the
// same index, so a reordering must be made in every one of them.
constexpr const char* kEditorCaptions[] = {"身高(cm)", "体重(kg)", "出生年份"};
constexpr double kEditorRowCenters[] = {40, 100, 160};

}  // namespace

// initializeView must come before initializeData: the latter moves the sliders and writes the
// labels that setupView creates, and these pointers are null until then.
void MensSizeVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
    initializeView();
    initializeData();
}

void MensSizeVC::initializeView() {
    setupView();
    view()->setBackgroundColor(sys::Color::rgb255(0xEC, 0xEC, 0xEC));
    // The handler holds the screen weakly, because the screen owns the item; a strong capture
    // would let the two keep each other alive.
    confirmItem_ = setBarButtonWithText(
        *this, kConfirmTitle,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<MensSizeVC>(weakSelf.lock()))
                self->confirm();
        },
        2);
}

// The layout: a white strip with a caption, a slider and its value on each row.
void MensSizeVC::setupView() {
    const double width = view()->bounds().width();
    sliderView_ = std::make_shared<sys::View>(sys::Rect{0, 20, width, 200});
    sliderView_->setBackgroundColor(sys::Color::whiteColor());
    view()->addSubview(sliderView_);
    using Change = void (MensSizeVC::*)(sys::Slider&);
    constexpr Change kChanges[] = {&MensSizeVC::heightChanged, &MensSizeVC::weightChanged,
                                   &MensSizeVC::ageChanged};
    const auto weakSelf = weak_from_this();
    for (std::size_t i = 0; i < 3; ++i) {
        // Half the label height of 30 is taken off, so caption and value are centred on the row:
        // centre 40 gives 25 to 55.
        const double top = kEditorRowCenters[i] - 15;
        auto caption = std::make_shared<sys::Label>(sys::Rect{12, top, 70, 30});
        caption->setText(kEditorCaptions[i]);
        caption->setFont(sys::Font::system(13));
        sliderView_->addSubview(caption);
        // A slider centred on the strip ends at (width + kWidth) / 2, and the value starts 10
        // points to its right. With a width of 320 and a kWidth of 180 that would be 260.
        labels_[i] = std::make_shared<sys::Label>(
            sys::Rect{(width + SizeSlider::kWidth) / 2 + 10, top, 50, 30});
        labels_[i]->setFont(sys::Font::boldSystem(16));
        sliderView_->addSubview(labels_[i]);

        auto slider = SizeSlider::make(SizeSlider::kRanges[i], {width / 2, kEditorRowCenters[i]});
        const Change change = kChanges[i];
        slider->addTarget(
            weakSelf, sys::ControlEvent::ValueChanged, [weakSelf, change](sys::Control& control) {
                if (const auto self = std::static_pointer_cast<MensSizeVC>(weakSelf.lock()))
                    ((*self).*change)(static_cast<sys::Slider&>(control));
            });
        // Marked as soon as the finger lands, without waiting for a change of value, so a reply
        // that comes in before the first movement already leaves this slider alone.
        slider->addTarget(weakSelf, sys::ControlEvent::TouchDown, [weakSelf, i](sys::Control&) {
            if (const auto self = std::static_pointer_cast<MensSizeVC>(weakSelf.lock()))
                self->touched_[i] = true;
        });
        sliders_[i] = slider;
        // Gives the label and values_ the slider's starting position; labels_[i] has to exist by
        // now.
        sliderChanged(i, *slider);
        sliderView_->addSubview(slider);
    }
}

void MensSizeVC::initializeData() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // With nobody signed in all three texts are empty, which leads to the load below.
    record_ = user ? std::array<std::string, 3>{user->height(), user->weight(), user->age()}
                   : std::array<std::string, 3>{};
    // refreshSliderView takes its targets from values_, so they are set before it runs.
    values_ = record_;
    // Only a complete record is shown as it is: a missing value is asked of the service, so
    // that nothing he never saw set is saved.
    if (!record_[0].empty() && !record_[1].empty() && !record_[2].empty()) {
        refreshSliderView();
        return;
    }
    // Meanwhile he sees the record's values, and a save sends what he sees.
    showRecord(record_);
    downloadData();
}

void MensSizeVC::downloadData() {
    startloading();
    const ReplyScope<MensSizeVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kLoadPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", UserCenter::currentUserID()}}), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto screen = scope.owner()) screen->loaded(reply);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto screen = scope.owner();
            if (!screen) return;
            screen->endLoading();
            screen->showRecord(screen->record_);
        });
}

void MensSizeVC::showRecord(const std::array<std::string, 3>& record) {
    // The values the record has stand; only a missing one shows where its slider stands.
    for (std::size_t i = 0; i < 3; ++i) {
        // An empty text is not turned into a number; that slider keeps its place. A record of 178
        // with no weight moves slider 0 and leaves slider 1 where it stands.
        if (!touched_[i] && !record[i].empty()) {
            sliders_[i]->setValue(SizeSlider::numberValue(record[i]), true);
        }
    }
    syncTexts();
}

void MensSizeVC::loaded(const sys::Value& reply) {
    endLoading();
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    // A touched row keeps what the slider handler wrote. Otherwise the reply wins, and the record
    // fills in for an empty answer: height "" with 178 on record gives 178, weight "66" gives 66.
    for (std::size_t i = 0; i < 3; ++i) {
        if (touched_[i]) continue;
        const std::string loaded = data.getStringForKey(SizeSlider::kKeys[i]);
        values_[i] = loaded.empty() ? record_[i] : loaded;
    }
    refreshSliderView();
}

void MensSizeVC::refreshSliderView() {
    for (std::size_t i = 0; i < 3; ++i) {
        if (!touched_[i]) sliders_[i]->setValue(SizeSlider::numberValue(values_[i]), true);
    }
    // Reads the values back from the sliders, so what is stored and saved is the text of the
    // slider's own value. This counts on value() giving the new value right after an animated
    // setValue.
    syncTexts();
}

void MensSizeVC::syncTexts() {
    for (std::size_t i = 0; i < 3; ++i) sliderChanged(i, *sliders_[i]);
}

void MensSizeVC::sliderChanged(std::size_t index, sys::Slider& slider) {
    values_[index] = SizeSlider::valueText(slider.value());
    labels_[index]->setText(values_[index]);
}

void MensSizeVC::confirm() {
    // A copy, since the sliders can still be moved while the request is out. If 175 was sent and
    // the slider then goes to 180, the record gets 175.
    const std::array<std::string, 3> sent = values_;
    sys::Dictionary params{{"uid", UserCenter::currentUserID()},
                           {"height", sent[0]},
                           {"weight", sent[1]},
                           {"age", sent[2]}};
    startloading();
    // Keeps a second save from starting before the answer; both outcomes enable the item again.
    if (confirmItem_) confirmItem_->setEnabled(false);
    const ReplyScope<MensSizeVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kSavePath, HttpRequestEngine::kGet, 0, sys::Value(params), shared_from_this(),
        [scope, sent, block = block_](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // The service holds the sizes of the man who sent them. Once his session ended the
            // record here is nobody's or another man's: nothing is written into it.
            if (const auto user = UserCenter::sharedInstance().currentUserInfo()) {
                // The record is written and stored before the block runs, so an opener that reads
                // it there finds the new sizes.
                user->setHeight(sent[0]);
                user->setWeight(sent[1]);
                user->setAge(sent[2]);
                UserCenter::sharedInstance().saveCurrentUser(user);
            }
            // The opener shows the saved sizes, whether or not he stayed on this screen.
            if (block) block();
            if (const auto screen = scope.owner()) screen->saved();
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto screen = scope.owner();
            if (!screen) return;
            // After a refusal the screen stays open with its values, ready for another try. The
            // text shown is taken from the error's domain.
            screen->endLoading();
            if (screen->confirmItem_) screen->confirmItem_->setEnabled(true);
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void MensSizeVC::saved() {
    endLoading();
    if (confirmItem_) confirmItem_->setEnabled(true);
    if (const auto navigator = navigationController()) navigator->popViewControllerAnimated(true);
}
