/*
 * Registers the gender picker and sets its title; fetching, showing and choosing entries all come
 * from InfoSelectTableVC.
 */
#include "account/GenderSelectTableVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GenderSelectTableVC, InfoSelectTableVC);

GenderSelectTableVC::GenderSelectTableVC() {
    setTitle("性别");
}
