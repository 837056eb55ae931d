#pragma once

#include <cstdint>
#include <memory>

#include "ui/TNModelItem.h"

class EssenceAssistantModel;
class NineCellModel;
class OmnibusModel;

// The kinds of entries of the newest feed; other values carry no record.
enum EssenceItemType : std::int64_t {
    EssenceItemTypeOmnibus = 1,
    EssenceItemTypeAssistant = 2,
    EssenceItemTypeNineCell = 3,
};

// One entry of the newest feed: an omnibus, a stylist-assistant offer or a nine-cell post,
// read from the entry's "content" by its "type".
class EssenceModelItem : public TNModelItem {
public:
    // How soon an offer entry's next offer may be asked for again after offers that came back
    // already ended: each entry waits out its own, whichever row shows it.
    struct NextOfferBackOff {
        std::int64_t endedReplies = 0;  // offers answered already ended in a row
        double quietUntil = 0;          // run-loop time before which none is asked for
    };

    void parseData(const TNDataWrapper& data) override;

    std::int64_t type() const { return type_; }
    const std::shared_ptr<OmnibusModel>& omnibusItem() const { return omnibusItem_; }
    const std::shared_ptr<EssenceAssistantModel>& assistantItem() const { return assistantItem_; }
    void setAssistantItem(std::shared_ptr<EssenceAssistantModel> offer) {
        assistantItem_ = std::move(offer);
    }
    const std::shared_ptr<NineCellModel>& nineItem() const { return nineItem_; }
    void setNineItem(std::shared_ptr<NineCellModel> post) { nineItem_ = std::move(post); }
    NextOfferBackOff& nextOfferBackOff() { return nextOfferBackOff_; }

private:
    std::int64_t type_ = 0;
    std::shared_ptr<OmnibusModel> omnibusItem_;
    std::shared_ptr<EssenceAssistantModel> assistantItem_;
    std::shared_ptr<NineCellModel> nineItem_;
    NextOfferBackOff nextOfferBackOff_;
};
