#pragma once

#include <memory>

#include "summon/GodGrabCell.h"

// A call-list row of a summons by label: "我想买" and the wanted clothing in a box below the
// nickname.
class GodGrabWordCell : public GodGrabCell {
public:
    explicit GodGrabWordCell(std::string reuseIdentifier = {});

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::Label>& content() const { return content_; }

private:
    void initializeView();

    std::shared_ptr<sys::Label> content_;
};
