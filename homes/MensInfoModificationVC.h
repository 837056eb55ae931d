#pragma once

#include <string>

#include "homes/ProfileEditorVC.h"

class UserInfo;

// A man's own profile editor: his nine rows (name, gender, signature, city, job, star sign,
// hobbies, style and size), each saved as soon as it is edited; the size has its own screen.
class MensInfoModificationVC : public ProfileEditorVC {
public:
    static constexpr std::size_t kSizeRow = 8;

    void setupInfoArray() override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;
    // " 175cm 65kg 90年": each known part after a blank.
    static std::string sizeText(const UserInfo& user);
};
