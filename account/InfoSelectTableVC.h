#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/InfoItem.h"
#include "platform/uikit/TableView.h"
#include "ui/TNBaseViewController.h"

// A pushed list of entries fetched from a service path ({"data": {"list": [{"id", "name"}]}});
// a tap hands the selection to the completion. Single selection (the default) closes the
// screen after the tap; multiple selection stays. A failed request leaves the list empty.
class InfoSelectTableVC : public TNBaseViewController,
                          public sys::TableViewDataSource,
                          public sys::TableViewDelegate {
public:
    using Selection = std::vector<std::shared_ptr<InfoItem>>;
    using SelectionBlock = std::function<void(const Selection& selected)>;

    static constexpr const char* kCellIdentifier = "InfoSelectionCell";

    // A new picker of the path; the list is requested at once, before the caller pushes it.
    template <class Picker = InfoSelectTableVC>
    static std::shared_ptr<Picker> initWithInterface(std::string interface,
                                                     SelectionBlock completion) {
        auto picker = sys::Object::make<Picker>();
        picker->setInterface(std::move(interface));
        picker->setSelectionBlk(std::move(completion));
        picker->requestData();
        return picker;
    }

    const std::string& interface() const { return interface_; }
    void setInterface(std::string interface) { interface_ = std::move(interface); }
    const SelectionBlock& selectionBlk() const { return selectionBlk_; }
    void setSelectionBlk(SelectionBlock block) { selectionBlk_ = std::move(block); }
    // 0 single selection, anything else multiple.
    std::int64_t selectionType() const { return selectionType_; }
    void setSelectionType(std::int64_t type) { selectionType_ = type; }
    const Selection& infoArray() const { return infoArray_; }
    const Selection& selectionArray() const { return selectionArray_; }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }

    // GET of the interface path; the reply fills the list.
    void requestData();

    void viewDidLoad() override;

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

private:
    bool isSelected(const InfoItem* item) const;

    std::string interface_;
    SelectionBlock selectionBlk_;
    std::int64_t selectionType_ = 0;
    Selection infoArray_;
    Selection selectionArray_;
    std::shared_ptr<sys::TableView> tableView_;
};
