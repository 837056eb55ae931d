#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "ui/QYAnimationView.h"

namespace sys {
class TextField;
}

// How a private-wardrobe form ended: (true, none) when closed or cancelled; (false, the saved
// entries as strings) after a save.
using PrivateToolCompletion = std::function<void(bool cancelled, const sys::Value& result)>;

// A form of the man's private wardrobe over the whole window, sliding up from the bottom. For
// the man himself it edits his entries and reports them with its save; for anyone else it shows
// them read-only and reports only a close.
class PrivateBaseView : public QYAnimationView {
public:
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kCloseTitle = "关闭";

    PrivateBaseView(sys::Rect frame, std::string userID, PrivateToolCompletion block);

    const std::string& userID() const { return userID_; }
    // The goddess whom the man answers; none when he fills the form in unasked.
    const std::string& goddessID() const { return goddessID_; }
    void setGoddessID(std::string goddessID) { goddessID_ = std::move(goddessID); }
    // Whether the signed-in user edits the form (it is his own data).
    bool isEditable() const;

    // The entry field of a key (none for a key the form does not have).
    std::shared_ptr<sys::TextField> fieldForKey(const std::string& key) const;
    void onClickSave();
    void onClickClose();

protected:
    // The form's title and its entries: (key, placeholder).
    virtual std::string formTitle() const = 0;
    virtual std::vector<std::pair<std::string, std::string>> formFields() const = 0;
    // The saved entries; the base gives each field's text under its key.
    virtual sys::Value savedResult() const;
    // Whether a save reports what was saved (else a cancel).
    virtual bool reportsSave(const sys::Value& result) const {
        (void)result;
        return true;
    }

    void afterInit() override;
    // Gone from the window once it has slid away.
    void viewDidDisapper(bool animated) override;

private:
    void finish(bool cancelled, const sys::Value& result);

    std::string userID_;
    std::string goddessID_;
    PrivateToolCompletion block_;
    std::vector<std::pair<std::string, std::shared_ptr<sys::TextField>>> fields_;
};
