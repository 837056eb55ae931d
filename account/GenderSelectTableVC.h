#pragma once

#include "account/InfoSelectTableVC.h"

// The list picker titled "性别".
class GenderSelectTableVC : public InfoSelectTableVC {
public:
    GenderSelectTableVC();
};
