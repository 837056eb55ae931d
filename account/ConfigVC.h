#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/TableView.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Control;
}

// The settings screen "设置": the new-message sound and vibration switches (user defaults
// "CONFIG_VOICE" and "CONFIG_SHAKE"), the image cache's size with the row that clears it, and
// the logout button. Measuring and clearing the cache run on a background queue.
class ConfigVC : public TNBaseViewController,
                 public sys::TableViewDataSource,
                 public sys::TableViewDelegate {
public:
    static constexpr const char* kVoiceKey = "CONFIG_VOICE";
    static constexpr const char* kShakeKey = "CONFIG_SHAKE";
    static constexpr std::int64_t kVoiceSwitchTag = 100;
    static constexpr std::int64_t kShakeSwitchTag = 101;
    static constexpr const char* kClearingText = "清除缓存...";
    static constexpr double kBytesPerMegabyte = 1048576;

    ConfigVC();

    void viewDidLoad() override;
    // The table, and the first measurement of the cache.
    void initializeView() override;
    void initializeData() override;
    // Stores the switch's state under its key.
    void switchValueChanged(sys::Control& sender);
    // Logs out and goes back to the root of the root navigation stack.
    void onLogoutClicked();
    // The size as the cache row shows it: megabytes with two decimals and "M".
    static std::string cacheSizeText(double bytes);

    std::int64_t numberOfSectionsInTableView(sys::TableView& tableView) override;
    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForHeaderInSection(sys::TableView& tableView, std::int64_t section) override;
    std::string titleForHeaderInSection(sys::TableView& tableView, std::int64_t section) override;
    double heightForFooterInSection(sys::TableView& tableView, std::int64_t section) override;
    sys::ViewPtr viewForFooterInSection(sys::TableView& tableView, std::int64_t section) override;
    // The cache row clears the cache; other rows do nothing.
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::vector<std::vector<std::string>>& dataArray() const { return dataArray_; }
    double cacheSize() const { return cacheSize_; }

private:
    // Measures (after `clearFirst`, a clearing) on a background queue, then reloads.
    void measureCache(bool clearFirst);

    std::shared_ptr<sys::TableView> tableView_;
    std::vector<std::vector<std::string>> dataArray_;
    // Written by the background step, read on the main thread.
    std::atomic<double> cacheSize_{0};
};
