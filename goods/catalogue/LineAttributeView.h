#pragma once

#include <memory>
#include <vector>

#include "goods/catalogue/SingleAttributeView.h"

class LineAttributeView;

class LineAttributeViewDelegate {
public:
    virtual ~LineAttributeViewDelegate() = default;
    // An option of the line was tapped (whatever the outcome).
    virtual void lineAttributeViewSelected(LineAttributeView& line) = 0;
};

// One attribute of the goods filter: a small grey title over a wrapping row of options, of
// which at most one is chosen. Made with sys::View::make (it is its options' delegate).
class LineAttributeView : public sys::View, public SingleAttributeViewDelegate {
public:
    static constexpr double kContentInset = 10;
    static constexpr double kSpacing = 4;

    explicit LineAttributeView(sys::Rect frame);

    // Builds the line from one attribute object ({"title", "list"}) and takes its height.
    void setupButtonViewWithData(const sys::Value& attribute);
    // The chosen option of the line; none while nothing is chosen.
    const std::shared_ptr<SingleAttributeView>& attributeView() const { return attributeView_; }
    const std::vector<std::shared_ptr<SingleAttributeView>>& options() const { return options_; }

    // One choice per line: a second tap on the chosen option clears it; another option moves
    // the choice. Every tap is passed on.
    void attributeViewSelected(SingleAttributeView& option) override;

    void setDelegate(std::weak_ptr<LineAttributeViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::shared_ptr<SingleAttributeView> attributeView_;
    std::vector<std::shared_ptr<SingleAttributeView>> options_;
    std::weak_ptr<LineAttributeViewDelegate> delegate_;
};
