/*
 * Turns an event id into a GET to the statistics page, then an analytics event that does not wait
 * for the reply.
 */
#include "shell/QYStatisticManager.h"

#include "platform/foundation/Config.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TavikManager.h"

void QYStatisticManager::requestToSubmitStatisticDataWithPath(const std::string& path,
                                                              const sys::Value& parameter) {
    if (path.empty()) return;
    sys::Dictionary parameters;
    if (const auto given = parameter.asDictionary()) parameters = *given;
    // Set after the caller's entries are copied, so a "tag" among them gives way to the event id.
    parameters.set("tag", path);
    std::string page = sys::Config::shared().statisticsHost();
    while (page.ends_with('/')) page.pop_back();
    page += std::string("/") + kStatisticPage;
    HttpRequestEngine::requestWithUrl(page, parameters, HttpRequestEngine::kGet, nullptr, nullptr);
    TavikManager::addEventWithID(path);
}
