#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "ui/BaseView.h"

namespace sys {
class Button;
class Label;
}  // namespace sys

// How a private-wardrobe panel ended: (true, none) when it closed without a save; (false, the
// saved entries as texts) after a save.
using PrivateToolCompletion = std::function<void(bool cancelled, const sys::Value& result)>;

// A panel of the man's private wardrobe over the whole key window: a sheet that slides up from
// the bottom edge over a backdrop. The man edits and saves; anyone else sees the same panel
// read-only, and its bottom button only closes it.
class PrivateBaseView : public BaseView {
public:
    static constexpr const char* kCloseTitle = "关闭";
    static constexpr double kSlideDuration = 0.3;
    static constexpr const char* kSheetImage = "private_clo_bg";

    PrivateBaseView(sys::Rect frame, std::string uid, PrivateToolCompletion block);

    // The man whose data the panel shows and saves.
    const std::string& uid() const { return uid_; }
    // The goddess whom the man answers; sent with every save as "goddess_uid" when known.
    const std::string& goddessID() const { return goddessID_; }
    void setGoddessID(std::string goddessID) { goddessID_ = std::move(goddessID); }
    // The signed-in user is a man: he edits (asked anew each time).
    static bool isMaleOfCurrentUser();

    const sys::ViewPtr& animationView() const { return animationView_; }
    const std::shared_ptr<sys::Button>& confirmButton() const { return confirmButton_; }

    // Slides the sheet up by its own height into view, or down out of it; once out of view the
    // panel leaves its superview. Nothing when the sheet already is where it is asked to be.
    void viewShow(bool show, bool animated);
    bool isShown() const { return shown_; }
    // Closes without a save: the completion hears (true, none). While a save is on its way
    // the sheet slides out at once and the save's answer decides what the completion hears.
    void cancle();
    // A touch that ends outside the sheet closes the panel.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

protected:
    // The load, then the views (the order the panel asks for).
    void afterInit() override;
    virtual void downloadData() = 0;
    virtual void setupView() = 0;
    virtual bool buildsViewsFirst() const { return false; }

    void setAnimationView(sys::ViewPtr sheet) { animationView_ = std::move(sheet); }
    void setConfirmButton(std::shared_ptr<sys::Button> button) {
        confirmButton_ = std::move(button);
    }
    // The code-built panels' sheet: a dimmed backdrop, the sheet of `height` just below the
    // bottom edge with its stretched background picture, a content view 10 points down, the
    // title on it and the black bottom button calling `action`.
    struct Sheet {
        sys::ViewPtr content;
        std::shared_ptr<sys::Label> title;
    };
    Sheet buildSheet(double height, const std::string& title, const std::string& confirmTitle,
                     std::function<void()> action);
    // The title and the bottom button "关闭" for anyone but the man.
    void showReadOnlyTitles(const std::shared_ptr<sys::Label>& title, const std::string& text);

    void startIndicator();
    void stopIndicator();
    // Sets `key` to a non-empty text; an unset (empty) text leaves the key out.
    static void setText(sys::Dictionary& params, std::string_view key, const std::string& text);
    // The error's text as a toast, when there is one.
    static void toastError(const sys::Error& error);

    // This panel as `Panel`, held weakly for callbacks: the call yields null once it is gone.
    template <class Panel>
    auto weakPanel() {
        return [weakSelf = weak_from_this()] {
            return std::static_pointer_cast<Panel>(weakSelf.lock());
        };
    }

    using ReplyHandler = std::function<void(const sys::Value& reply)>;
    // A request of the panel (observer the panel, type 0) with the indicator turning; a
    // failure stops it and shows the error, then runs `onFail` when given.
    void request(std::string_view path, std::int64_t method, const sys::Value& params,
                 ReplyHandler onSuccess, std::function<void()> onFail = nullptr);
    // A save: as request, with the bottom button disabled until the reply is in. A save
    // refused after the panel was closed ends it as closed without a save.
    void save(std::string_view path, std::int64_t method, const sys::Value& params,
              ReplyHandler onSuccess);
    // Counts a save that goes its own way (the photo panel's upload) while it is on its way:
    // a close meanwhile leaves the completion to its answer, as for `save`.
    void saveSent() { ++savesOnTheirWay_; }
    void saveAnswered() { --savesOnTheirWay_; }
    // A save (or an upload) has been sent and not yet answered.
    bool isSaving() const { return savesOnTheirWay_ > 0; }
    // After a save: the completion hears (false, result) when a result is given, then the
    // sheet slides out.
    void finishSave(const sys::Value& result);
    // The completion, at most once per panel.
    void complete(bool cancelled, const sys::Value& result);

private:
    std::string uid_;
    std::string goddessID_;
    PrivateToolCompletion block_;
    sys::ViewPtr animationView_;
    std::shared_ptr<sys::Button> confirmButton_;
    bool shown_ = false;
    int savesOnTheirWay_ = 0;
};
