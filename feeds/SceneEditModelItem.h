#pragma once

#include "feeds/SceneModelItem.h"
#include "platform/uikit/Image.h"

// The scene being written in the editor: a scene, and optionally a picture of its own shown
// instead of the goods picture.
class SceneEditModelItem : public SceneModelItem {
public:
    const sys::ImagePtr& streenSnapImage() const { return streenSnapImage_; }
    void setStreenSnapImage(sys::ImagePtr image) { streenSnapImage_ = std::move(image); }

private:
    sys::ImagePtr streenSnapImage_;
};
