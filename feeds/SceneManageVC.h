#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/TextView.h"
#include "summon/CommonRecordVC.h"

namespace sys {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class MultipartFormData;
class View;
}  // namespace sys
class SceneEditModelItem;

// The scene editor: one goods with a comment, a recorded voice clip or a text of at least 10
// characters (typing stops past 60). Confirming uploads the scene as one multipart form; the saved
// scene then opens in the scene detail, whose back returns to the root. Subclasses name the
// endpoint and form.
class SceneManageVC : public CommonRecordVC, public sys::TextViewDelegate {
public:
    static constexpr const char* kInfoPath = "/api/goods/nv_goodsinfo";
    static constexpr const char* kCommentHint = "说说为什么挑这件";
    static constexpr std::size_t kMinimumLength = 10;
    static constexpr std::size_t kMaximumLength = 60;

    SceneManageVC();

    const std::shared_ptr<SceneEditModelItem>& model() const { return model_; }
    void setModel(std::shared_ptr<SceneEditModelItem> model) { model_ = std::move(model); }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }

    void viewDidLoad() override;

    // The endpoint, the form fields and the file parts of the upload; the base sends nothing.
    virtual std::string postUrl() const { return {}; }
    virtual sys::Dictionary postArgument() const { return {}; }
    virtual void filePostWithFormData(sys::MultipartFormData& form) const { (void)form; }

    // The comment; empty while the text view is empty or shows the placeholder.
    std::string getSceneDescription() const;
    // The bytes of this screen's recording; none when there is none.
    std::optional<sys::Data> getLocalRecord() const;
    void requestData();
    void refreshView();

    bool stopRecord() override;
    void onClickBackButton();
    void onClickConfirmButton();
    void onClickPlayButton();
    void onClickDelButton();

    void textViewDidBeginEditing(sys::TextView& textView) override;
    bool textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                         const std::string& replacement) override;

    const std::shared_ptr<sys::ImageView>& clotingImageView() const { return clotingImageView_; }
    const std::shared_ptr<sys::Label>& desTextLabel() const { return desTextLabel_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::View>& desView() const { return desView_; }
    const std::shared_ptr<sys::TextView>& desTextView() const { return desTextView_; }
    const std::shared_ptr<sys::View>& recordPlayView() const { return recordPlayView_; }
    const std::shared_ptr<sys::Label>& recordTimeLabel() const { return recordTimeLabel_; }
    const std::shared_ptr<sys::Button>& confirmButton() const { return confirmButton_; }

private:
    void buildView();
    void observeKeyboard();
    void showClip(const std::string& seconds);
    void showRecordButton();
    void saved(const sys::Value& reply);

    std::shared_ptr<SceneEditModelItem> model_;
    std::int64_t type_ = 0;
    double originalY_ = 0;

    std::shared_ptr<sys::ImageView> clotingImageView_;
    std::shared_ptr<sys::Label> desTextLabel_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::View> desView_;
    std::shared_ptr<sys::TextView> desTextView_;
    std::shared_ptr<sys::View> recordPlayView_;
    std::shared_ptr<sys::Label> recordTimeLabel_;
    std::shared_ptr<sys::ActivityIndicatorView> activityView_;
    std::shared_ptr<sys::Button> confirmButton_;
};
