/*
 * Serves a fixed set of HTML pages under "/show/". The pages are compiled in as a map from path to
 * document, and a single raw route looks the requested path up there, answering 404 when it has no
 * entry. Nothing is read from the store, so a page's wording changes only with the code.
 */
#include <map>
#include <string>

#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// The service's web pages shown in the app's web screens. Links to "qyjs://share" ask the
// app's share screen to share the page.
const std::map<std::string, std::string, std::less<>>& pages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys are what follows "/show/" in a link: renaming "points" would break the link
    // getOrder sends. The ten points per yuan in the texts repeat kFenPerPoint (100 fen / 10) and
    // must be changed by hand with it.
    static const std::map<std::string, std::string, std::less<>> all{
        {"promo/spring", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>春装搭配节</title></head>
<body>
<h1>春装搭配节</h1>
<img src="/pic/poster/spring_SALE.png" width="640" height="320" alt="春装">
<p>女神搭配师为你挑选今春最合身的穿搭：上传尺码，说出想要的风格，三分钟收到搭配。</p>
<h2>活动时间</h2>
<p>即日起至本月底，每天登录即得 5 积分。</p>
<a href="/show/promo/rules">查看活动细则</a>
<a href="qyjs://share">分享给好友</a>
</body></html>
)"},
        {"promo/rules", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>活动细则</title></head>
<body>
<h1>活动细则</h1>
<p>1. 每位用户每天首次打开应用可得 5 积分。</p>
<p>2. 积分可用于给女神发红包。</p>
<p>3. 活动最终解释权归服务方所有。</p>
<a href="/show/promo/spring">返回活动页</a>
</body></html>
)"},
        {"ad/invite", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>邀请你来 drapolix</title></head>
<body>
<h1>你的朋友邀请你来 drapolix</h1>
<img src="/pic/poster/invite_JOIN.png" width="640" height="320" alt="邀请">
<p>说出想要的风格，女神搭配师三分钟为你挑好合身的衣服。</p>
<p>下载应用，用手机号登录即可开始。</p>
</body></html>
)"},
        {"points", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>积分说明</title></head>
<body>
<h1>积分有什么用？</h1>
<p>男生给你的每一元红包，为你换来 10 积分，打开红包就存入你的账户。</p>
<h2>怎样得到积分</h2>
<p>打开红包、每天登录、把九宫格分享到朋友圈，都能得到积分。</p>
<h2>积分能做什么</h2>
<p>积分越多，你在搭配师排行榜上的位置越靠前，也更容易被男生选中。</p>
</body></html>
)"},
        // The goddess's side panel links its points counter ("积分商城") here.
        {"point_mall", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>积分商城</title></head>
<body>
<h1>积分商城</h1>
<p>你的积分显示在侧边栏的“积分商城”上方。</p>
<h2>怎样得到积分</h2>
<p>每天登录得5积分；把九宫格分享到朋友圈，抢到女神设定的积分红包；男生给你的每一元红包，打开后为你换来10积分。</p>
<h2>积分能做什么</h2>
<p>发布九宫格时，用积分设定分享红包，吸引更多人分享你的搭配。</p>
<a href="/show/points">积分说明</a>
</body></html>
)"},
        {"msg/rules", R"(<!doctype html>
<html><head><meta charset="utf-8"><title>分组规则</title></head>
<body>
<h1>粉丝分组规则</h1>
<p>活跃粉丝：最近七天和你聊过天、看过你推荐的粉丝。</p>
<p>潜在买家：收藏或加购过你推荐的商品，还没有下单的粉丝。</p>
<p>新粉丝：最近七天关注你的粉丝。</p>
<p>沉默粉丝：三十天没有和你互动的粉丝。</p>
<p>平均值是全部搭配师这一组粉丝的平均占比。</p>
</body></html>
)"},
    };
    return all;
}

}  // namespace

void addPageEndpoints(ServiceDefinition& service) {
    service.routes().raw("/show/", [](std::string_view path, Store&) {
        // std::less<> lets find compare the string_view directly, without building a string. The
        // match is exact: "promo/rules" is found, "promo/rules/" is not.
        const auto page = pages().find(path);
        if (page == pages().end()) {
            // The body is fixed and leaves out the requested path, so no escaping is needed.
            return RawReply{404, "text/html; charset=utf-8",
                            "<!doctype html><title>没有这一页</title><p>没有这一页</p>"};
        }
        return RawReply{200, "text/html; charset=utf-8", page->second};
    });
}

}  // namespace demoservice
