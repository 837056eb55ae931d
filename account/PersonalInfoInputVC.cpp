/*
 * Builds the text screen and returns what was typed. The original text is copied into the text
 * view once, in viewDidLoad, so it has to be set before the view loads; finished reads the view
 * back, calls the callback and only then pops the screen.
 */
#include "account/PersonalInfoInputVC.h"

#include "account/StringTrimming.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TextView.h"
#include "shell/AppDelegate.h"

SYS_REGISTER_CLASS(PersonalInfoInputVC, TNBaseViewController);

void PersonalInfoInputVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(sys::RectEdgeNone);

    // The button sits in this screen's own navigation item, so a strong capture would form a
    // cycle.
    std::weak_ptr<PersonalInfoInputVC> weakSelf = sys::sharedFrom(this);
    auto confirm = std::make_shared<sys::BarButtonItem>("确定", sys::BarButtonItemStyle::Plain,
                                                        [weakSelf](sys::BarButtonItem&) {
                                                            if (const auto self = weakSelf.lock())
                                                                self->finished();
                                                        });
    navigationItem()->setRightBarButtonItem(confirm);

    const double width = view()->bounds().width();
    textView_ = std::make_shared<sys::TextView>(sys::Rect{10, 10, width - 20, 100});
    textView_->setBackgroundColor(sys::Color::clear());
    textView_->layer().borderWidth = 0.5;
    textView_->layer().borderColor = sys::Color::named("lightGray").value();
    textView_->setFont(sys::Font::system(14));
    textView_->setText(originalStr_);
    view()->addSubview(textView_);
}

void PersonalInfoInputVC::finished() {
    const std::string text = trimmingWhitespaceAndNewlines(textView_ ? textView_->text() : "");
    // The callback may drop the last other reference to this screen; this one keeps it alive until
    // finished returns.
    const auto keepAlive = shared_from_this();
    if (callBack_) callBack_(text);
    if (const auto navigator = AppDelegate::currentRootNavigator()) {
        navigator->popViewControllerAnimated(true);
    }
}
