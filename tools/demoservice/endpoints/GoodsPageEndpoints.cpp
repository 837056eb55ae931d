/*
 * Serves a small HTML page for one goods, looked up by the gid in the query string. The route
 * handler rejects a leftover path, then goodsDetailPage parses the query, reads the row and puts
 * its escaped columns into the markup. A request that yields no goods ends in the same 404 page.
 */
#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/FormParams.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// Works in a single pass, so the ampersands it writes are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Single quotes pass through unchanged, so attribute values built from the result
// must stay in double quotes.
std::string escapedHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

RawReply missingGoods() {
    return {404, "text/html; charset=utf-8",
            "<!doctype html><meta charset=\"utf-8\"><title>商品不存在</title><p>商品不存在</p>"};
}

// The picture-and-text page of one goods ("?gid="): its picture, title, price and points.
RawReply goodsDetailPage(std::string_view query, Store& store) {
    FormParams params;
    try {
        params.addUrlEncoded(query);
    } catch (const ApiError&) {
        // A query that can't be parsed gets the HTML 404 page too, instead of letting the ApiError
        // leave the handler.
        return missingGoods();
    }
    const auto gid = params.find("gid");
    // Without a gid the store is not asked at all, and the empty optional falls into the same
    // check as an unknown gid.
    const auto goods =
        gid ? store.queryOne("SELECT * FROM goods WHERE gid = ?", {*gid}) : std::nullopt;
    if (!goods) return missingGoods();
    const std::string title = escapedHtml(goods->get("title").asString());
    // The slash makes the stored path root-relative: img/a.jpg becomes /img/a.jpg.
    const std::string picture = escapedHtml("/" + goods->get("pic").asString());
    return {200, "text/html; charset=utf-8",
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                "</title></head><body><img src=\"" + picture +
                "\" width=\"640\" height=\"640\" alt=\"" + title + "\"><h1>" + title +
                "</h1><p>￥" + escapedHtml(goods->get("price").asString()) + "　积分：" +
                escapedHtml(goods->get("point").asString()) +
                "</p><p>女神搭配师推荐的这一件，面料和版型都经过试穿。</p></body></html>"};
}

}  // namespace

void addGoodsPageEndpoints(ServiceDefinition& service) {
    service.routes().rawWithQuery("/show/ad/detail",
                                  [](std::string_view rest, std::string_view query, Store& store) {
                                      if (!rest.empty()) return missingGoods();
                                      return goodsDetailPage(query, store);
                                  });
}

}  // namespace demoservice
