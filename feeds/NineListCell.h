#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "feeds/GoodsView.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
class View;
}  // namespace sys
class NineCellModel;
class NineCellView;
class QYAvatarsView;

// A row of the newest feed showing one nine-cell post: the goddess, the post's text, the 3 x 3
// goods grid, the goddesses who shared it, the red-packet offer, the share button and, for the
// author, the edit button.
class NineListCell : public TNTableViewCell, public GoodsViewDelegate {
public:
    static constexpr const char* kNibName = "NineListCell";
    static constexpr const char* kShareInfoPath = "api/config/feed_get_share";
    static constexpr const char* kShareReportPath = "api/config/feed_share";
    static constexpr double kGridSide = 315;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // 0 for an entry without a post; otherwise the height its title needs plus the fixed parts.
    // The rows are measured at the width of their layout, whatever the table's width.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    // Prepares this row for measuring: only the title part follows the entry.
    void cellHeightWithModel(const std::shared_ptr<TNModelItem>& item);

    void goodsViewSelected(GoodsView& view) override;
    void headerIconClick();
    // Opens the share panel for the post shown now; what the panel reports names that post even
    // when the row shows another one by then.
    void onClickedShare();
    // The author edits her post.
    void onClickedEdit();
    // After a share for points of post `fid`: asks the service for the award and shows it.
    void reportShareForPoints(const std::string& fid);
    // Shares post `fid` to the platform of the share panel's button.
    void shareWithTag(std::int64_t tag, const std::string& fid, const std::string& title,
                      const std::string& url, const std::string& text, const std::string& image);

    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<sys::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
    std::shared_ptr<sys::Label> signLabel() const { return signLabel_.lock(); }
    std::shared_ptr<sys::Label> countLabel() const { return countLabel_.lock(); }
    std::shared_ptr<sys::Label> pointLabel() const { return pointLabel_.lock(); }
    std::shared_ptr<sys::Label> shareTextLabel() const { return shareTextLabel_.lock(); }
    std::shared_ptr<sys::Label> bagAlertLabel() const { return bagAlertLabel_.lock(); }
    std::shared_ptr<sys::ImageView> shareArrowIV() const { return shareArrowIV_.lock(); }
    std::shared_ptr<sys::Button> editButton() const { return editButton_.lock(); }
    std::shared_ptr<sys::View> tagsView() const { return tagsView_.lock(); }
    const std::shared_ptr<NineCellView>& nineView() const { return nineView_; }
    const std::shared_ptr<QYAvatarsView>& avatarsView() const { return avatarsView_; }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    static const bool nibRegistered_;
    static double titleHeight(const std::string& text, double width);

    std::shared_ptr<NineCellModel> post() const;
    void layoutForTitle(const NineCellModel& post);
    // The arrow (then the share text) after the points, or in the middle of the button.
    void placeShareArrow(bool forPoints);
    void refreshShareView(const NineCellModel& post);
    void setupTextInfo(const NineCellModel& post);
    void setupStarView(const NineCellModel& post);
    void setupAvatarView(const NineCellModel& post);

    std::weak_ptr<sys::ImageView> avatarIV_;
    std::weak_ptr<sys::ImageView> levelIV_;
    std::weak_ptr<sys::Label> nicknameLabel_;
    std::weak_ptr<sys::Label> signLabel_;
    std::weak_ptr<sys::View> tagsView_;
    std::weak_ptr<sys::Label> titleLabel_;
    std::weak_ptr<sys::View> nineCellDisplayView_;
    std::weak_ptr<sys::View> bottomView_;
    std::weak_ptr<sys::Label> countLabel_;
    std::weak_ptr<sys::View> avatarsDisplayView_;
    std::weak_ptr<sys::Label> pointLabel_;
    std::weak_ptr<sys::Label> shareTextLabel_;
    std::weak_ptr<sys::ImageView> shareArrowIV_;
    std::weak_ptr<sys::Label> bagAlertLabel_;
    std::weak_ptr<sys::Button> editButton_;
    std::shared_ptr<NineCellView> nineView_;
    std::shared_ptr<QYAvatarsView> avatarsView_;
};
