/*
 * Holds two kinds of routes: those in routes_ match a method and a whole path, those in rawRoutes_
 * match the start of a path without looking at the method. Paths are normalised when they are
 * registered but compared as given in a lookup, so callers pass them with one leading slash.
 */
#include "tools/demoservice/Router.h"

#include <stdexcept>

namespace demoservice {

// Both "a/b" and "//a/b" become "/a/b", and an empty path becomes "/"; a trailing slash stays.
std::string Router::normalisedPath(std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    return "/" + std::string(path);
}

void Router::add(std::string method, std::string_view path, ApiHandler handler,
                 RouteOptions options) {
    std::string normalised = normalisedPath(path);
    if (find(method, normalised)) {
        throw std::logic_error("route registered twice: " + method + " " + normalised);
    }
    routes_.push_back(
        {std::move(method), std::move(normalised), std::move(handler), std::move(options)});
}

void Router::get(std::string_view path, ApiHandler handler, RouteOptions options) {
    add("GET", path, std::move(handler), std::move(options));
}

void Router::post(std::string_view path, ApiHandler handler, RouteOptions options) {
    add("POST", path, std::move(handler), std::move(options));
}

void Router::raw(std::string_view prefix, RawHandler handler) {
    // The lambda's three parameters select the RawQueryHandler overload, which wraps it once more
    // as a RawRequestHandler, so every registration ends in the last overload.
    raw(prefix, [handler = std::move(handler)](std::string_view rest, std::string_view,
                                               Store& store) { return handler(rest, store); });
}

void Router::raw(std::string_view prefix, RawQueryHandler handler) {
    raw(prefix, [handler = std::move(handler)](const RawRequest& request) {
        return handler(request.rest, request.query, request.store);
    });
}

void Router::raw(std::string_view prefix, RawRequestHandler handler, LoggedPath loggedPath) {
    rawRoutes_.push_back({normalisedPath(prefix), std::move(handler), std::move(loggedPath)});
}

const Router::Route* Router::find(std::string_view method, std::string_view path) const {
    for (const Route& route : routes_) {
        if (route.method == method && route.path == path) return &route;
    }
    return nullptr;
}

bool Router::knows(std::string_view path) const {
    for (const Route& route : routes_) {
        if (route.path == path) return true;
    }
    return false;
}

// A raw route counts as GET here, though knows does not see it.
std::string Router::methodsServing(std::string_view path) const {
    const bool get = findRaw(path) || find("GET", path);
    const bool post = find("POST", path) != nullptr;
    return get && post ? "GET, HEAD, POST" : get ? "GET, HEAD" : post ? "POST" : "";
}

const Router::RawRoute* Router::findRaw(std::string_view path) const {
    const RawRoute* found = nullptr;
    for (const RawRoute& route : rawRoutes_) {
        // The longest prefix wins: with "/a/" and "/a/b/" registered, "/a/b/c" goes to the second.
        // Of two equal prefixes the one registered first stays.
        if (path.starts_with(route.prefix) &&
            (!found || route.prefix.size() > found->prefix.size())) {
            found = &route;
        }
    }
    return found;
}

}  // namespace demoservice
