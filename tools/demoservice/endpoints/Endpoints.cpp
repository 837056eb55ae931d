/*
 * Assembles the complete service definition by passing one object through the add function of each
 * endpoint family and returning it. A family's routes, tables and seeds exist in the service only
 * if its function is called here, so a new family needs a call as well as a declaration.
 */
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

ServiceDefinition demoEndpoints() {
    ServiceDefinition service;
    addConfigEndpoints(service);
    addPubEndpoints(service);
    addUserEndpoints(service);
    addStatisticsEndpoints(service);
    addPictureEndpoints(service);
    addIMEndpoints(service);
    addToolsEndpoints(service);
    addPageEndpoints(service);
    addGrabEndpoints(service);
    addMessageEndpoints(service);
    addPayEndpoints(service);
    addHomeEndpoints(service);
    addUploadEndpoints(service);
    addWeChatEndpoints(service);
    addGoodsEndpoints(service);
    addGoodsListEndpoints(service);
    addWardrobeEndpoints(service);
    addFittingRoomEndpoints(service);
    addFeedEndpoints(service);
    addHomePanelEndpoints(service);
    addInviteEndpoints(service);
    addProfileEndpoints(service);
    addGoodsDetailEndpoints(service);
    addHomeFeedEndpoints(service);
    addChatToolsEndpoints(service);
    return service;
}

}  // namespace demoservice
