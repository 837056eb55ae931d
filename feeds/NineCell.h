#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "feeds/GoodsView.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
}
class NineCell;
class NineCellModel;
class NineCellView;

// Hears the advice button of a nine-cell picking row.
class NineCellDelgate {
public:
    virtual ~NineCellDelgate() = default;
    virtual void NineCellSelectAdvice(NineCell& cell) = 0;
};

// A row of the nine-cell picking list: a post's 3 x 3 goods grid and the button "推荐给他",
// which recommends all its goods.
class NineCell : public TNTableViewCell, public GoodsViewDelegate {
public:
    static constexpr double kHeight = 375;
    static constexpr const char* kAdviceTitle = "推荐给他";

    NineCell(sys::TableViewCellStyle style, std::string reuseIdentifier);
    NineCell() : NineCell(sys::TableViewCellStyle::Default, "NineCell") {}

    // Builds the grid and the button at the row's size of creation.
    void setupView();
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void onClickAdvice();
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);
    // Opens the tapped goods as goddesses see it.
    void goodsViewSelected(GoodsView& view) override;

    std::shared_ptr<NineCellModel> post() const;
    const std::shared_ptr<NineCellView>& nineView() const { return nineView_; }
    const std::shared_ptr<sys::Button>& adviceButton() const { return adviceButton_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<NineCellView> nineView_;
    std::shared_ptr<sys::Button> adviceButton_;
};
