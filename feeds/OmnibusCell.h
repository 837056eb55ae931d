#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feeds/CircleTagsView.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
class ImageView;
}  // namespace sys
class OmnibusCell;
class OmnibusModel;

// Hears the buttons of an omnibus row.
class OmnibusCellDelegate {
public:
    virtual ~OmnibusCellDelegate() = default;
    // The row's advice button.
    virtual void OmnibusSelectAdvice(OmnibusCell& cell) = 0;
    // A tag word tapped on the row.
    virtual void omnibusCellSelectTag(const std::string& tag) = 0;
};

// A row of the omnibus list: the omnibus picture, its tag cloud and the advice button that
// recommends it.
class OmnibusCell : public TNTableViewCell, public CircleTagsViewDelegate {
public:
    static constexpr const char* kNibName = "OmnibusCell";
    static constexpr double kHeight = 370;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    void onClickAdvice();
    void CircleTagsViewSelectedTag(const std::string& tag) override;

    // The omnibus the row shows.
    std::shared_ptr<OmnibusModel> omnibus() const;
    std::shared_ptr<sys::ImageView> photoIV() const { return photoIV_.lock(); }
    std::shared_ptr<sys::View> tagsView() const { return tagsView_.lock(); }
    std::shared_ptr<sys::Button> adviceButton() const { return adviceButton_.lock(); }
    // The cloud on the row; none before an omnibus was shown.
    std::shared_ptr<CircleTagsView> tagsCloud() const;

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    static const bool nibRegistered_;
    std::shared_ptr<OmnibusCellDelegate> cellDelegate() const;

    std::weak_ptr<sys::ImageView> photoIV_;
    std::weak_ptr<sys::View> tagsView_;
    std::weak_ptr<sys::Button> adviceButton_;
};
