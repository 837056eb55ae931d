/*
 * Shows the panel in which a man picks a kind of clothes or speaks his wish, and passes the
 * confirmed request to the delegate. create() loads the view tree made by build(), adds the
 * category picker, requests the categories and listens to the recorder. A picked category then
 * goes to selectDefaultLabelTitle() and a finished recording to recordStoped(); each slides its
 * strip over the card. Both strips end in onClickConfirm(), which checks the quota, calls the
 * delegate and hides the panel. The quota arrives with the categories, so a confirm depends on
 * what downloadData() has stored so far.
 */
#include "summon/MensDemandView.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/foundation/File.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/SlideUpSheet.h"
#include "summon/voice/QYBlackVoiceAnimationView.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYRecordView.h"
#include "summon/voice/RecordManager.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr double kHeaderHeight = 60;
constexpr double kPickerHeight = 320;
constexpr double kRecordBarHeight = 74;
// 60 + 320 + 74 = 454 points, the height of the card and of each strip over it.
constexpr double kContentHeight = kHeaderHeight + kPickerHeight + kRecordBarHeight;
// The recording overlay's size, the record screens' own.
const sys::Rect kRecordViewFrame{0, 0, 140, 140};
const sys::Color kPink = sys::Color::rgb255(255, 89, 147);
const sys::Color kGrey = sys::Color::white(0.45);

std::shared_ptr<sys::Label> makeLabel(sys::Rect frame, std::string text, sys::Font font,
                                      sys::Color colour,
                                      sys::TextAlignment alignment = sys::TextAlignment::Left) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(std::move(text));
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

// A filled button is a pink pill with white text, its radius half the height, so 44 gives 22; an
// unfilled one is plain grey text for the lesser choice.
std::shared_ptr<sys::Button> makeButton(sys::Rect frame, std::string title, bool filled) {
    auto button = std::make_shared<sys::Button>(frame);
    button->setTitle(std::move(title));
    button->titleLabel()->setFont(sys::Font::system(filled ? 17 : 15));
    button->setTitleColor(filled ? sys::Color::whiteColor() : kGrey);
    if (filled) {
        button->setBackgroundColor(kPink);
        button->layer().cornerRadius = frame.height() / 2;
    }
    return button;
}

// The action of a control, reaching the panel only while it lives.
template <class Action>
void connect(sys::Control& control, sys::ControlEvent event,
             const std::weak_ptr<MensDemandView>& panel, Action action) {
    // The panel owns the control and the control owns this action, so a strong capture would close
    // a cycle and the panel would never be freed.
    control.addAction(event, [panel, action](sys::Control& sender) {
        if (const auto p = panel.lock()) action(*p, sender);
    });
}

}  // namespace

// The look: a white card at the bottom of a dimmed screen with a title, the category picker
// and a hold-to-talk button; the label and recording strips cover the card when shown.
std::vector<sys::ViewPtr> MensDemandView::build(sys::Object* owner) {
    (void)owner;
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto panel = std::make_shared<MensDemandView>();
    panel->setFrame(screen);
    const std::weak_ptr<MensDemandView> weakPanel = panel;

    const auto dimming = SlideUpSheet::addDimming(*panel);
    const auto content = SlideUpSheet::addCard(*panel, kContentHeight);
    content->setClipsToBounds(true);
    content->addSubview(makeLabel({15, 12, width - 30, 20}, "召唤女神帮你挑衣服",
                                  sys::Font::boldSystem(16), sys::Color::black()));
    content->addSubview(makeLabel({15, 36, width - 30, 16},
                                  "选一个想买的类型，或者按住下面的按钮说给女神听",
                                  sys::Font::system(12), kGrey));

    // Stays empty here; createCategoryView() fills it once create() has the loaded panel.
    auto picker = std::make_shared<sys::View>(sys::Rect{0, kHeaderHeight, width, kPickerHeight});
    content->addSubview(picker);

    // The button starts at 60 + 320 + 15 = 395 and ends at 439, which leaves the same 15 points
    // below it in the 454-point card.
    auto record = makeButton({50, kHeaderHeight + kPickerHeight + 15, width - 100, 44},
                             "按住 说出你想买的衣服", true);
    record->setTitle("松开 结束录音", sys::ControlState::Highlighted);
    connect(*record, sys::ControlEvent::TouchDown, weakPanel,
            [](MensDemandView& p, sys::Control&) { p.recordManager()->startRecord(); });
    connect(*record, sys::ControlEvent::TouchUpInside, weakPanel,
            [](MensDemandView& p, sys::Control&) {
                // The recording strip comes in only when stopRecord() returns true; otherwise the
                // picker stays in view.
                if (p.recordManager()->stopRecord()) p.recordStoped();
            });
    for (const auto event : {sys::ControlEvent::TouchUpOutside, sys::ControlEvent::TouchCancel}) {
        connect(*record, event, weakPanel,
                [](MensDemandView& p, sys::Control&) { p.recordManager()->cancleRecord(); });
    }
    // The overlay's hint follows the finger: lifted away from the button it cancels.
    connect(*record, sys::ControlEvent::TouchDragExit, weakPanel,
            [](MensDemandView& p, sys::Control&) {
                if (p.recordView()) p.recordView()->recordButtonDragOutside();
            });
    connect(*record, sys::ControlEvent::TouchDragEnter, weakPanel,
            [](MensDemandView& p, sys::Control&) {
                if (p.recordView()) p.recordView()->recordButtonDragInside();
            });
    content->addSubview(record);

    // The strips: white over the whole card, kept by the panel while they are out of it.
    const sys::Rect stripFrame{0, 0, width, kContentHeight};
    auto labelStrip = std::make_shared<sys::View>(stripFrame);
    labelStrip->setBackgroundColor(sys::Color::whiteColor());
    labelStrip->addSubview(makeLabel({20, 30, width - 40, 20}, "你想买：", sys::Font::system(15),
                                     kGrey, sys::TextAlignment::Center));
    auto title = makeLabel({60, 64, width - 120, 40}, "", sys::Font::system(18),
                           sys::Color::black(), sys::TextAlignment::Center);
    labelStrip->addSubview(title);
    auto quota = makeLabel({20, 120, width - 40, 18}, "每天都可以召唤女神帮你挑衣服",
                           sys::Font::system(12), kGrey, sys::TextAlignment::Center);
    labelStrip->addSubview(quota);

    auto recordStrip = std::make_shared<sys::View>(stripFrame);
    recordStrip->setBackgroundColor(sys::Color::whiteColor());
    recordStrip->addSubview(makeLabel({20, 30, width - 40, 20}, "你的语音需求",
                                      sys::Font::system(15), kGrey, sys::TextAlignment::Center));
    auto play = std::make_shared<sys::Button>(sys::Rect{(width - 140) / 2, 64, 140, 40});
    play->layer().borderWidth = 0.5;
    play->layer().borderColor = kGrey;
    play->layer().cornerRadius = 20;
    connect(*play, sys::ControlEvent::TouchUpInside, weakPanel,
            [](MensDemandView& p, sys::Control& sender) { p.onClickPlayButton(sender); });
    auto voice = std::make_shared<QYBlackVoiceAnimationView>(sys::Rect{20, 12, 16, 16});
    play->addSubview(voice);
    // The number is right-aligned and ends at 60 + 40 = 100, where the seconds mark begins, so one
    // and two digits both sit against it.
    auto seconds = makeLabel({60, 10, 40, 20}, "", sys::Font::system(15), sys::Color::black(),
                             sys::TextAlignment::Right);
    play->addSubview(seconds);
    play->addSubview(makeLabel({100, 10, 20, 20}, "″", sys::Font::system(15), sys::Color::black()));
    recordStrip->addSubview(play);

    // Gives a strip its two buttons, at y 324 and 380 of 454. The tag tells onClickConfirm() which
    // strip was confirmed, and remove is the method that takes that strip away again.
    const auto addStripButtons = [&](sys::View& strip, std::int64_t tag, std::string again,
                                     void (MensDemandView::*remove)()) {
        auto confirm = makeButton({40, kContentHeight - 130, width - 80, 44}, "召唤女神", true);
        confirm->setTag(tag);
        connect(*confirm, sys::ControlEvent::TouchUpInside, weakPanel,
                [](MensDemandView& p, sys::Control& sender) { p.onClickConfirm(sender); });
        strip.addSubview(confirm);
        auto del = makeButton({40, kContentHeight - 74, width - 80, 36}, std::move(again), false);
        // remove is captured by value, as the parameter is gone by the time the button is tapped.
        connect(*del, sys::ControlEvent::TouchUpInside, weakPanel,
                [remove](MensDemandView& p, sys::Control&) { (p.*remove)(); });
        strip.addSubview(del);
    };
    addStripButtons(*labelStrip, kLabelConfirmTag, "重新选择",
                    &MensDemandView::bottomView_label_del);
    addStripButtons(*recordStrip, kRecordConfirmTag, "重新录音",
                    &MensDemandView::bottomView_record_del);

    panel->alphaView_ = dimming;
    panel->displayView_ = content;
    panel->bottomView_default_ = picker;
    panel->bottomView_label_ = labelStrip;
    panel->bottomView_record_ = recordStrip;
    panel->bottom_selectTItle_ = title;
    panel->callNumberLabel_ = quota;
    panel->bottom_recordTime_ = seconds;
    panel->bottom_recordVoice_ = voice;
    panel->recordManager_ = std::make_shared<RecordManager>();
    panel->recordView_ = std::make_shared<QYRecordView>(kRecordViewFrame);
    return {panel};
}

std::shared_ptr<MensDemandView> MensDemandView::create(sys::Rect frame) {
    auto panel = SlideUpSheet::load<MensDemandView>(kNibName, build, frame);
    if (!panel) return nullptr;
    // The picker is made before the request, because refreshView() passes a reply on only when
    // categoryView_ exists.
    panel->initializeBottomView();
    panel->downloadData();
    // The panel owns the manager that is given this block, so the block holds the panel weakly.
    const std::weak_ptr<MensDemandView> weakPanel = panel;
    panel->recordManager_->setBlock([weakPanel](RecordAudioStatus status) {
        if (const auto p = weakPanel.lock()) p->recordStatusChanged(status);
    });
    return panel;
}

void MensDemandView::recordStatusChanged(RecordAudioStatus status) {
    // While a recording runs its overlay shows in the middle of the screen, as in the chat.
    if (!recordView_) return;
    if (status == RecordAudioStatus::RecordStarted) {
        recordView_->setRecorder(QYRecordAudio::sharedInstance().recorder());
        recordView_->recordButtonTouchDown();
        // Subviews are placed in the panel's own coordinates, hence the centre of bounds() and not
        // of the frame.
        recordView_->setCenter(bounds().center());
        addSubview(recordView_);
        bringSubviewToFront(recordView_.get());
    } else if (status == RecordAudioStatus::RecordStopped) {
        recordView_->recordButtonTouchUpInside();
        recordView_->removeFromSuperview();
    }
}

void MensDemandView::initializeBottomView() {
    if (const auto title = bottom_selectTItle()) {
        title->layer().borderColor = sys::Color::white(0.33);
        title->layer().borderWidth = 0.5;
        title->setClipsToBounds(true);
    }
    createCategoryView();
}

void MensDemandView::createCategoryView() {
    const auto area = bottomView_default();
    if (!area) return;
    // bounds() starts at 0, 0; the area's frame starts at y 60 and would push the picker down a
    // second time.
    categoryView_ = sys::View::make<GoodsAllCategoryView>(area->bounds());
    categoryView_->setDelegate(std::static_pointer_cast<MensDemandView>(shared_from_this()));
    area->addSubview(categoryView_);
}

void MensDemandView::downloadData() {
    // The scope hands the panel to both handlers as self, so neither lambda captures it.
    const ReplyScope<MensDemandView> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/tools/lack_sortlist", HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", UserCenter::currentUserID()}}), shared_from_this(),
        scope.whileOwned([](MensDemandView& self, const std::shared_ptr<RequestOperation>&,
                            const sys::Value& reply) {
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            self.clothingArray_ =
                BaseModel::converToModelArray<GoodsCategory_first>(data.getObjectForKey("list"));
            self.hotArray_ = BaseModel::converToModelArray<GoodsCategory_second>(
                data.getObjectForKey("hotlist"));
            // Kept as text so that an absent number (empty) differs from 0: onClickConfirm()
            // refuses on 0 but lets an empty one pass.
            self.callNumber_ = data.getStringForKey("call_nums");
            self.callNumberMessage_ = data.getStringForKey("call_nums_msg");
            self.callMessage_ = data.getStringForKey("call_msg");
            self.refreshView();
        }),
        scope.whileOwned([](MensDemandView& self, const std::shared_ptr<RequestOperation>&,
                            const sys::Error&) { self.refreshView(); }));
}

// Runs after a failed request too, and then passes on the arrays as they stand.
void MensDemandView::refreshView() {
    if (categoryView_) categoryView_->refreshViewWithHotArray(hotArray_, clothingArray_, "");
}

void MensDemandView::goodsAllCategoryViewSelectedItem(
    const std::shared_ptr<GoodsCategory_second>& item) {
    if (item && !item->name().empty()) selectDefaultLabelTitle(item->name());
}

void MensDemandView::selectDefaultLabelTitle(const std::string& title) {
    if (const auto label = bottom_selectTItle()) label->setText(title);
    if (!callNumberMessage_.empty()) {
        if (const auto label = callNumberLabel()) label->setText(callNumberMessage_);
    }
    slideStripIn(bottomView_label_);
}

// Brings a strip in from the right: with a card 320 wide it starts at x 320 and ends at 0. It has
// to be in the card before the animation starts, and adding it puts it above the picker and the
// record button.
void MensDemandView::slideStripIn(const std::shared_ptr<sys::View>& strip) {
    const auto content = displayView();
    if (!strip || !content) return;
    const sys::Size size = strip->frame().size;
    strip->setFrame({size.width, 0, size.width, size.height});
    content->addSubview(strip);
    // The block uses strip and size by reference, so animate() has to run it before this method
    // returns.
    sys::Animation::animate(kStripSlideDuration, [&] {
        strip->setFrame({0, 0, size.width, size.height});
    });
}

// Moves the strip back to x = width. It leaves the card in the completion, because removing it at
// once would hide the slide. The panel's own pointer keeps the strip for the next time.
void MensDemandView::slideStripOut(const std::shared_ptr<sys::View>& strip) {
    if (!strip) return;
    const sys::Size size = strip->frame().size;
    const std::weak_ptr<sys::View> weakStrip = strip;
    sys::Animation::animate(
        kStripSlideDuration,
        [&] {
            strip->setFrame({size.width, 0, size.width, size.height});
        },
        inSession([weakStrip](bool) {
            if (const auto s = weakStrip.lock()) s->removeFromSuperview();
        }));
}

void MensDemandView::bottomView_label_del() {
    slideStripOut(bottomView_label_);
}

void MensDemandView::recordStoped() {
    // Follows a stopRecord() that returned true. A missing time shows as an empty text beside the
    // seconds mark.
    if (const auto label = bottom_recordTime()) {
        label->setText(recordManager_->recordTime().value_or(""));
    }
    slideStripIn(bottomView_record_);
}

void MensDemandView::bottomView_record_del() {
    slideStripOut(bottomView_record_);
    // Recording again drops the old file right away; without a name there is nothing to delete.
    if (const auto name = recordManager_->getLocalRecordFilePath()) {
        recordManager_->deleteRecordWithFilePath(*name);
    }
}

void MensDemandView::onClickPlayButton(sys::Control& sender) {
    (void)sender;
    const auto name = recordManager_->getLocalRecordFilePath();
    if (!name) return;
    const std::weak_ptr<QYBlackVoiceAnimationView> weakVoice = bottom_recordVoice_;
    // The player's statuses drive the small animation: PlayPreparing starts it, PlayStopped ends
    // it and others leave it alone. It is held weakly, so a status that comes after the view is
    // gone does nothing.
    recordManager_->playRecordWithFileName(*name, [weakVoice](RecordAudioStatus status) {
        const auto voice = weakVoice.lock();
        if (!voice) return;
        if (status == RecordAudioStatus::PlayPreparing) voice->startVoiceAnimating();
        if (status == RecordAudioStatus::PlayStopped) voice->stopVoiceAnimating();
    });
}

// The manager gives a file name, which filePath() turns into a path to read. The result is nullopt
// both when there is no recording and when the file cannot be read, so the caller needs one check
// for the two.
std::optional<sys::Data> MensDemandView::getLocalRecord() const {
    const auto name = recordManager_->getLocalRecordFilePath();
    if (!name) return std::nullopt;
    return sys::readFile(QYRecordAudio::filePath(*name));
}

void MensDemandView::onClickConfirm(sys::Control& sender) {
    // "0" gives 0 < 1, so the message shows and the panel stays open; "3" passes. An empty
    // callNumber_, as before the reply arrives, skips the check.
    if (!callNumber_.empty() && sys::TextNumbers::integerValue(callNumber_) < 1) {
        GlobalConfig::alert(callMessage_.empty() ? kQuotaUsedMessage : callMessage_);
        return;
    }
    // With the delegate gone a valid request is dropped, yet the panel still closes.
    const auto delegate = delegate_.lock();
    if (sender.tag() == kLabelConfirmTag) {
        const auto title = bottom_selectTItle();
        if (delegate) delegate->mensSelectedWithDefaultTitle(title ? title->text() : "");
    } else if (sender.tag() == kRecordConfirmTag) {
        // An unreadable or empty recording is no request: it is never sent as a label summon.
        const auto data = getLocalRecord();
        // Returning here skips viewShow(), so he can record again from the open panel.
        if (!data || data->empty()) {
            GlobalConfig::showAlertViewWithMessage(kUnreadableRecordingMessage, 0);
            return;
        }
        if (delegate)
            delegate->mensSelectedWithRecord(*data, recordManager_->recordTime().value_or(""));
    }
    // Hiding makes viewShow() call mensDemandViewCancleSelected(), so on a confirm the delegate
    // hears that call too, after the request itself.
    viewShow(false, true);
}

void MensDemandView::viewShow(bool show, bool animated) {
    // Asking for the state already set does nothing, so one hide is reported once. shown_ changes
    // before the delegate is called, so a delegate that hides the panel again returns here.
    if (show == shown_) return;
    shown_ = show;
    if (!show) {
        if (const auto delegate = delegate_.lock()) delegate->mensDemandViewCancleSelected();
    }
    SlideUpSheet::slide(shared_from_this(), alphaView(), show, animated);
}

void MensDemandView::didMoveToWindow() {
    BaseView::didMoveToWindow();
    // This also runs when the panel enters a window; only leaving one, with window() null, cancels
    // its recording.
    if (!window() && recordManager_) recordManager_->cancelOwnRecording();
}

void MensDemandView::touchesEnded(const std::vector<sys::Touch>& touches) {
    const auto content = displayView();
    // A touch that ends on the card changes nothing here; one on the dimmed area counts as giving
    // up and closes the panel.
    if (content && SlideUpSheet::endedOutside(touches, *content)) viewShow(false, true);
}
