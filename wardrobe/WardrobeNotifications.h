#pragma once

// A cell of the private photo album asks for the deletion of its entry; the entry (a
// PrivatePhotoModel) is the notification's object.
inline constexpr const char* NOTI_DEL_PHOTO = "NOTI_DEL_PHOTO";
