#pragma once

#include "tools/demoservice/ServiceDefinition.h"

namespace demoservice {

// Each family of endpoints lives in its own file and adds its routes, tables and seed files.
void addConfigEndpoints(ServiceDefinition& service);      // "/api/config/"
void addPubEndpoints(ServiceDefinition& service);         // "/api/pub/"
void addUserEndpoints(ServiceDefinition& service);        // "/api/user/"
void addStatisticsEndpoints(ServiceDefinition& service);  // "/c.html" of the statistics host
void addPictureEndpoints(ServiceDefinition& service);     // "/pic/": generated pictures
void addIMEndpoints(ServiceDefinition& service);          // "/im/files": IM attachments
void addToolsEndpoints(ServiceDefinition& service);       // "/api/tools/": summon, app state
void addPageEndpoints(ServiceDefinition& service);        // "/show/": the service's web pages
void addGrabEndpoints(ServiceDefinition& service);        // "/api/tools/": the goddess's side
// "/api/relation/", "/api/msg/" and the fast replies ("/api/user/custom_*")
void addMessageEndpoints(ServiceDefinition& service);
// "/callback/pay/": red packets paid from the balance, sent, looked at and opened
void addPayEndpoints(ServiceDefinition& service);
void addHomeEndpoints(ServiceDefinition& service);    // "/api/home/"
void addUploadEndpoints(ServiceDefinition& service);  // "/upload/": what clients uploaded
void addWeChatEndpoints(ServiceDefinition& service);  // WeChat sign-in and "/sns/" (demo)
// "/api/user/": the role homes' side panels, tab dot and publishing check
void addHomePanelEndpoints(ServiceDefinition& service);

// "/api/search/": the goods category tree and the goods filter
void addGoodsEndpoints(ServiceDefinition& service);
// The goods lists and search, collections, detail lists and purchase reports
void addGoodsListEndpoints(ServiceDefinition& service);

// "/api/tools/": the man's private wardrobe (size, wanted clothing, styles, photos);
// "/api/fitting_room/": the goddess's fitting rooms and picking pools
void addWardrobeEndpoints(ServiceDefinition& service);
// "/api/fitting_room/": the fans' rooms, room creation, deletion, picture and goods;
// "/api/goods/show": the goddess's shop
void addFittingRoomEndpoints(ServiceDefinition& service);
// A row of "fitting_rooms" with its goods count ("n") as the client's room entry.
sys::Value fittingRoomJson(const Row& row, const ApiRequest& request);

// "/api/home/scene_lists", the scene detail and deletion, nine-cell posts and the goods
// collection ("/api/goods/goods_collection", "goods_del_collection")
void addFeedEndpoints(ServiceDefinition& service);
// A goddess's points: what she starts with, less what she spent on red packets, plus what she
// earned (daily sign-ins, shares of nine-cell posts, opened red packets).
inline constexpr std::int64_t kStartingPoints = 120;
std::int64_t goddessPoints(Store& store, std::int64_t uid);
// Adds points to the user's balance.
void earnPoints(Store& store, std::int64_t uid, std::int64_t points);
// Refuses (400) a caller who is no goddess: only goddesses publish.
void requireGoddess(const ApiRequest& request);

// "/api/user/nsshow", "boyshow_new", "ns_level", "/api/goods/goods_like_listall"
void addProfileEndpoints(ServiceDefinition& service);

// "/api/config/index": the invitation's texts
void addInviteEndpoints(ServiceDefinition& service);

// The goods detail side: one goods, one scene, similar goods, the goddess's shop goods and
// collection, purchases, likers, the liked goods' share page and "/show/ad/detail"
void addGoodsDetailEndpoints(ServiceDefinition& service);
// The detail entries of "/api/goods/scene_list": a goddess's scenes from the scene "sid" on,
// else the goods "gid" and the rest of its category.
ApiReply detailEntries(const ApiRequest& request);
// The goods the caller collected, newest first (her collection pool).
ApiReply collectionGoods(const ApiRequest& request);
// Whether the service refuses likes of the goods among the goddess's picks (seeded, so a
// refusal can be shown).
bool isLikeRefused(Store& store, const std::string& gid, const std::string& goddessUid);

// The newest feed and its styling-class offers, the omnibus lists and detail, the nine-cell
// picking list, the goddess rank list and a goddess's application check
void addHomeFeedEndpoints(ServiceDefinition& service);
// "/api/tools/": the goddess's chat tools (his tools, album and tag words)
void addChatToolsEndpoints(ServiceDefinition& service);

// Every family.
ServiceDefinition demoEndpoints();

}  // namespace demoservice
