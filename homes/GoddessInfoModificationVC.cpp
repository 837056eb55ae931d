#include "homes/GoddessInfoModificationVC.h"

#include "account/ReplyScope.h"

#include <algorithm>

#include "account/UserCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/QYProgressView.h"
#include "ui/UIView_Frame.h"

SYS_REGISTER_CLASS(GoddessInfoModificationVC, ProfileEditorVC);

namespace {

constexpr double kHeaderHeight = 70;
constexpr double kBarWidth = 160;
const sys::Color kPink = sys::Color::rgb255(255, 100, 165);

std::shared_ptr<sys::Label> headerLabel(sys::View& parent, sys::Rect frame, double fontSize,
                                        sys::Color colour, sys::TextAlignment alignment) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    parent.addSubview(label);
    return label;
}

}  // namespace

void GoddessInfoModificationVC::viewDidLoad() {
    ProfileEditorVC::viewDidLoad();
    addTableHeaderView();
    requestData();
    tableView()->setShowsHorizontalScrollIndicator(false);
    tableView()->setShowsVerticalScrollIndicator(false);
}

void GoddessInfoModificationVC::addTableHeaderView() {
    const double w = width(*view());
    auto header = std::make_shared<sys::View>(sys::Rect{0, 0, w, kHeaderHeight});
    headerAlertLabel_ = headerLabel(*header, {0, 15, w, 12}, 10, sys::Color::rgb255(102, 102, 102),
                                    sys::TextAlignment::Center);
    progressView_ = std::make_shared<QYProgressView>(
        sys::Rect{0, bottom(*headerAlertLabel_) + 10, kBarWidth, 15});
    setCenterX(*progressView_, w / 2);
    progressView_->setTrackTintColor(sys::Color::whiteColor());
    progressView_->setProgressTintColor(sys::Color::rgb255(38, 186, 18));
    progressView_->setProgress(0);
    header->addSubview(progressView_);
    headerLeftLabel_ = headerLabel(*header, {0, 0, left(*progressView_) - 10, 20}, 14, kPink,
                                   sys::TextAlignment::Right);
    setCenterY(*headerLeftLabel_, centerY(*progressView_));
    headerRightLabel_ =
        headerLabel(*header, {right(*progressView_) + 10, 0, w - right(*progressView_), 20}, 14,
                    kPink, sys::TextAlignment::Left);
    setCenterY(*headerRightLabel_, centerY(*progressView_));
    tableView()->setTableHeaderView(header);
}

void GoddessInfoModificationVC::requestData() {
    startloading();
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kLevelPath, 0, 0, sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
        sys::sharedFrom(this),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto self = scope.owner()) self->showLevel(reply);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (const auto self = scope.owner()) self->endLoading();
        });
}

void GoddessInfoModificationVC::showLevel(const sys::Value& reply) {
    endLoading();
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    headerAlertLabel_->setText(data.getStringForKey("title"));
    headerLeftLabel_->setText(data.getStringForKey("now_level_name"));
    headerRightLabel_->setText(data.getStringForKey("next_level_name"));
    progressView_->setProgress(std::clamp(data.getFloatForKey("percent") / 100, 0.0, 1.0), false);
}
