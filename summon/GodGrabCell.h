#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/TNTableViewCell.h"

namespace sys {
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys
class TNModelItem;

// A row of the goddess's call list: the man's avatar (a tap opens his profile), the time, his
// nickname and the outcome of the summons for her. Its look is the interface file
// "GodGrabCell", whose first view becomes `baseView`; the parts are found in it by tag. The
// subclasses add the request: the wanted clothing or the voice request.
class GodGrabCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "GodGrabCell";
    static constexpr std::int64_t kHeaderTag = 110;
    static constexpr std::int64_t kDateTag = 111;
    static constexpr std::int64_t kNicknameTag = 112;
    static constexpr std::int64_t kStatusTag = 113;
    static constexpr std::int64_t kArrowTag = 114;
    static constexpr double kRowHeight = 80;
    // Where the subclasses put the request's box in `baseView`.
    static constexpr double kRequestX = 70;
    static constexpr double kRequestY = 32;
    static constexpr const char* kWonText = "抢单成功";
    static constexpr const char* kLostText = "抢单失败";

    explicit GodGrabCell(std::string reuseIdentifier = {});

    // Avatar, time, nickname and the outcome.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // The outcome: the number of goddesses in pink while grabbed, "抢单失败" in dark grey,
    // "抢单成功" in green with the arrow.
    void refreshStatus();
    // The avatar's tap, once ended: the man's profile page on the root navigation stack.
    void onClickPhoto(sys::GestureRecognizer& recognizer);

    // 80 for every item and width.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    const std::shared_ptr<sys::View>& baseView() const { return baseView_; }
    const std::shared_ptr<sys::ImageView>& header() const { return header_; }
    const std::shared_ptr<sys::Label>& date() const { return date_; }
    const std::shared_ptr<sys::Label>& nickname() const { return nickname_; }
    const std::shared_ptr<sys::Label>& status() const { return status_; }
    const std::shared_ptr<sys::ImageView>& arrow() const { return arrow_; }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::shared_ptr<sys::View> baseView_;
    std::shared_ptr<sys::ImageView> header_;
    std::shared_ptr<sys::Label> date_;
    std::shared_ptr<sys::Label> nickname_;
    std::shared_ptr<sys::Label> status_;
    std::shared_ptr<sys::ImageView> arrow_;
};
