#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goddesses' detail of one scene, given by its id before it is pushed.
class SceneDetailOfGoddessVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "场景详情";

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }

    void viewDidLoad() override;

private:
    std::string sid_;
};
