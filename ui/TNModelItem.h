#pragma once

#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"

// Base of every record model: reads its fields from one JSON object.
class TNModelItem : public BaseModel {
public:
    // Reads the item's fields; every model reads through the wrapper, never the raw JSON.
    virtual void parseData(const TNDataWrapper& data);
};
