#pragma once

#include <string>

#include "platform/uikit/View.h"

namespace sys {

// A view a collection view hands out by reuse identifier: the base of its cells and of its
// supplementary views (section headers and footers).
class CollectionReusableView : public View {
public:
    CollectionReusableView() = default;
    explicit CollectionReusableView(Rect frame) : View(frame) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Set by the collection view that makes the view from a registration.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Called just before the view is handed out again.
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

}  // namespace sys
