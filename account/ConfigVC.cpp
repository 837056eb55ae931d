/*
 * Shows the settings as a table of two sections, the sound and vibration switches and then the
 * image cache, with a logout button in the last footer. The switches read and write user defaults
 * directly. The cache size is worked out on a background queue, stored in cacheSize_ and shown by
 * reloading the table on the main queue. The same path serves the first measurement and the
 * clearing started by a tap on the cache row.
 */
#include "account/ConfigVC.h"

#include <cstdio>

#include "account/GroupedTable.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"

SYS_REGISTER_CLASS(ConfigVC, TNBaseViewController);

namespace {

constexpr double kFooterHeight = 80;

}  // namespace

ConfigVC::ConfigVC() {
    setHideNavigationBar(false);
}

void ConfigVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle("设置");
    // The table must exist before the reload below, and the reload must follow initializeData(),
    // which supplies the rows. The measurement started in initializeView() ends with a reload of
    // its own; until it has stored a size the cache row shows "0.00M".
    initializeView();
    initializeData();
    tableView_->reloadData();
}

void ConfigVC::initializeView() {
    // shared_from_this() needs a shared_ptr that already owns the screen, so this cannot be called
    // from the constructor.
    const auto self = std::dynamic_pointer_cast<ConfigVC>(shared_from_this());
    tableView_ = addGroupedTable(*view(), self);
    tableView_->setShowsVerticalScrollIndicator(false);
    measureCache(false);
}

void ConfigVC::initializeData() {
    // The positions matter: cellForRowAtIndexPath and didSelectRowAtIndexPath recognise the cache
    // row as section 1, row 0, and the switches by section 0. Moving a text here means changing
    // those checks too.
    dataArray_ = {{"声音", "震动"}, {"清除缓存"}};
}

void ConfigVC::measureCache(bool clearFirst) {
    // The background step keeps the screen until it has stored the size; the steps on the
    // main queue only reach a screen that is still there.
    const auto self = std::dynamic_pointer_cast<ConfigVC>(shared_from_this());
    const std::weak_ptr<ConfigVC> weakSelf = self;
    // Session::current() is read while the lambda is being made, not when the background step
    // runs, and both posts use that same value.
    sys::DispatchQueue::global().async(
        inSession([self, weakSelf, clearFirst, session = Session::current()] {
            // The spinner's start is posted before the measurement so that it comes ahead of the
            // matching endLoading(). A clearing needs no spinner, since the tapped row has already
            // put up its own message.
            if (!clearFirst) {
                postInSession(session, [weakSelf] {
                    if (const auto screen = weakSelf.lock()) screen->startloading();
                });
            }
            auto& cache = sys::ImageCache::shared();
            // Clearing comes before the measurement, so the size stored is what is left
            // afterwards. It is stored before the reload is posted, so the reloaded row shows the
            // new value.
            if (clearFirst) cache.clearDisk();
            self->cacheSize_ = static_cast<double>(cache.getSize());
            postInSession(session, [weakSelf, clearFirst] {
                const auto screen = weakSelf.lock();
                if (!screen) return;
                // Each mode takes down the indicator it began with: the message for a clearing,
                // the spinner for a plain measurement.
                if (clearFirst) {
                    sys::ProgressHUD::hideAllHUDsForView(screen->view(), true);
                } else {
                    screen->endLoading();
                }
                screen->tableView_->reloadData();
            });
        }));
}

std::string ConfigVC::cacheSizeText(double bytes) {
    // For example, 1572864 bytes / 1048576 = 1.5, which gives "1.50M".
    char text[32];
    std::snprintf(text, sizeof text, "%.2fM", bytes / kBytesPerMegabyte);
    return text;
}

// ---- The table.

std::int64_t ConfigVC::numberOfSectionsInTableView(sys::TableView&) {
    return static_cast<std::int64_t>(dataArray_.size());
}

std::int64_t ConfigVC::numberOfRowsInSection(sys::TableView&, std::int64_t section) {
    // A section outside the data has no rows; cellForRowAtIndexPath relies on this before it
    // indexes dataArray_.
    if (section < 0 || static_cast<std::size_t>(section) >= dataArray_.size()) return 0;
    return static_cast<std::int64_t>(dataArray_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<sys::TableViewCell> ConfigVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    // A new cell is made on every call, so no accessory or switch action is carried over from
    // another row.
    auto cell = sys::View::make<sys::TableViewCell>(sys::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    if (numberOfRowsInSection(tableView, indexPath.section) > indexPath.row) {
        cell->textLabel()->setText(dataArray_[static_cast<std::size_t>(indexPath.section)]
                                             [static_cast<std::size_t>(indexPath.row)]);
    }
    if (indexPath.section == 1 && indexPath.row == 0) {
        auto size = std::make_shared<sys::Label>(sys::Rect{});
        size->setText(cacheSizeText(cacheSize_));
        size->setFont(sys::Font::system(12));
        // The label starts with an empty frame, so it is sized only after the text and font are
        // set.
        size->sizeToFit();
        cell->setAccessoryView(size);
    } else if (indexPath.section == 0) {
        auto toggle = std::make_shared<sys::Switch>();
        // Row 0 is the sound and any other row of this section the vibration. The tag, 100 or 101,
        // later tells switchValueChanged() which key to write.
        const bool voice = indexPath.row == 0;
        // The stored state is set before the action is attached, so showing it does not write it
        // back.
        toggle->setOn(sys::UserDefaults::standard().boolForKey(voice ? kVoiceKey : kShakeKey));
        toggle->setTag(voice ? kVoiceSwitchTag : kShakeSwitchTag);
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        toggle->addAction(sys::ControlEvent::ValueChanged, [weakSelf](sys::Control& sender) {
            if (const auto self = std::static_pointer_cast<ConfigVC>(weakSelf.lock()))
                self->switchValueChanged(sender);
        });
        cell->setAccessoryView(toggle);
    }
    return cell;
}

double ConfigVC::heightForHeaderInSection(sys::TableView&, std::int64_t section) {
    return section == 0 ? 40 : 0.1;
}

std::string ConfigVC::titleForHeaderInSection(sys::TableView&, std::int64_t section) {
    return section == 0 ? "消息提醒" : "";
}

double ConfigVC::heightForFooterInSection(sys::TableView&, std::int64_t section) {
    // Only the last section has a footer: with two sections, 1 + 1 == 2 picks section 1.
    // viewForFooterInSection makes the same test, and the two must agree.
    return section + 1 == static_cast<std::int64_t>(dataArray_.size()) ? kFooterHeight : 0;
}

sys::ViewPtr ConfigVC::viewForFooterInSection(sys::TableView& tableView, std::int64_t section) {
    if (section + 1 != static_cast<std::int64_t>(dataArray_.size())) return nullptr;
    const double width = tableView.frame().width();
    auto footer = std::make_shared<sys::View>(sys::Rect{0, 0, width, kFooterHeight});
    auto logout = sys::Button::withType(sys::ButtonType::Custom);
    // The button ends at 20 + 40 = 60, which leaves 20 points below it in the 80-point footer.
    logout->setFrame({10, 20, width - 20, 40});
    // Without the image the button keeps its title and action and just has no background. The
    // insets keep the image's edges unstretched when it widens.
    if (const auto background = sys::Image::named("LogoutBG.png")) {
        logout->setBackgroundImage(background->resizable({2, 1, 2, 1}));
    }
    logout->setTitle("退出账号");
    logout->setTitleColor(sys::Color::whiteColor());
    logout->titleLabel()->setFont(sys::Font::system(16));
    // The button sits inside the screen's own table, so its action holds the screen weakly to
    // avoid a cycle.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    logout->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<ConfigVC>(weakSelf.lock()))
            self->onLogoutClicked();
    });
    footer->addSubview(logout);
    return footer;
}

void ConfigVC::didSelectRowAtIndexPath(sys::TableView&, const sys::IndexPath& indexPath) {
    if (indexPath.section != 1 || indexPath.row != 0) return;
    // The message goes up before the background work starts; the last step of measureCache(true)
    // hides it again.
    LoadingHud::showMessag(kClearingText, view());
    measureCache(true);
}

// ---- Actions.

void ConfigVC::switchValueChanged(sys::Control& sender) {
    // A sender that is not a switch, or one with another tag, stores nothing.
    const auto* toggle = dynamic_cast<sys::Switch*>(&sender);
    if (!toggle) return;
    if (sender.tag() == kVoiceSwitchTag) {
        GlobalConfig::saveUserDefaultWithDictionary({{kVoiceKey, toggle->isOn()}});
    } else if (sender.tag() == kShakeSwitchTag) {
        GlobalConfig::saveUserDefaultWithDictionary({{kShakeKey, toggle->isOn()}});
    }
}

void ConfigVC::onLogoutClicked() {
    // The logout does not depend on the navigation: without a root navigator the account is still
    // logged out and only the return to the root is skipped.
    UserCenter::sharedInstance().logout();
    if (const auto navigator = AppDelegate::currentRootNavigator()) {
        navigator->popToRootViewControllerAnimated(true);
    }
}
