#pragma once

// Posted when a goddess deleted one of her scenes; the scene lists reload from their first page.
inline constexpr const char* NOTI_SCENECHANGED = "NOTI_SCENECHANGED";
// Posted when a nine-cell post was published or saved; the newest feed reloads.
inline constexpr const char* NOTI_NINEGOODSCHANGED = "NOTI_NINEGOODSCHANGED";
