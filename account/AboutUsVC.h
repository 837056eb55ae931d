#pragma once

#include <memory>
#include <vector>

#include "ui/TNBaseViewController.h"

namespace sys {
class Control;
class Label;
class ScrollView;
}  // namespace sys

// "关于drapolix": the client's version and a check for a newer one. The side panels of the
// role homes open it by name. Its look is the interface file "AboutUsVC".
class AboutUsVC : public TNBaseViewController {
public:
    static constexpr const char* kNibName = "AboutUsVC";
    static constexpr const char* kTitle = "关于drapolix";
    static constexpr const char* kOpenedEvent = "more_about_click";

    AboutUsVC();

    // The title, the version text and the analytics event of every opening.
    void viewDidLoad() override;
    void onClickUpdateButton(sys::Control& sender);
    // The version check that also tells an up-to-date client and a failure.
    void checkNewVersion();

    std::shared_ptr<sys::Label> versionTltle() const { return versionTltle_.lock(); }
    std::shared_ptr<sys::ScrollView> scrollView() const { return scrollView_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::Label> versionTltle_;
    std::weak_ptr<sys::ScrollView> scrollView_;
};
