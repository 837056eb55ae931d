#pragma once

#include "feeds/TimeCursorListVC.h"

// The scene feed: pages of goddesses, each with pictures of her scenes. Reloads from the first
// page, back at the top, when a scene was deleted.
class SceneListVC : public TimeCursorListVC {
public:
    static constexpr const char* kTitle = "drapolix";
    static constexpr const char* kPath = "/api/home/scene_lists";

    SceneListVC() : TimeCursorListVC(kPath) {}

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
};
