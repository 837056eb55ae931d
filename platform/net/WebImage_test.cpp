/*
 * Exercises loading pictures from URLs into image views and buttons, with a fake service answering
 * the requests and the sandbox loop delivering the results. Two routes are covered:
 * setImageWithURL and its button relatives, which report through a WebImageCompletion, and
 * setImageWithURLRequest, which consults a shared HttpImageCache. A test scripts its replies,
 * starts a load, checks what is visible before the loop turns, then runs the loop until a
 * condition holds. Tests about order hold a reply, wait until the request has reached the service,
 * interfere, release the reply and call settle. Only after that does a count of zero calls prove
 * that nothing arrived late.
 */
#include "platform/net/WebImage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UnboundStep.h"
#include "platform/net/HttpOperation.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// The colour is fixed, so the tests tell pictures apart by their size or by pointer.
ImagePtr webPicture(int width, int height) {
    return Image::withPixels(PixelBuffer(width, height, Color::rgb255(90, 90, 200)));
}

// Building from the iterator range keeps zero bytes, which PNG data contains; a C string
// conversion would stop at the first one.
std::string asText(const Data& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Collects what one load reports. A count is kept rather than a flag, so a test can tell no call,
// one call and repeated calls apart.
struct WebImageOutcome {
    int calls = 0;
    ImagePtr image;
    std::optional<Error> error;
    ImageCacheType cacheType = ImageCacheType::None;

    WebImageCompletion completion() {
        // The callback captures this, so the outcome must stay where it is and outlive the load.
        // The tests keep it as a local beside the view for that reason.
        return unbound([this](ImagePtr i, const std::optional<Error>& e, ImageCacheType t,
                              const std::string&) {
            ++calls;
            image = std::move(i);
            error = e;
            cacheType = t;
        });
    }
};

// Looks at direct subviews and returns the first spinner, or null when there is none, so the same
// helper proves both its presence and its removal.
std::shared_ptr<ActivityIndicatorView> spinnerOf(const View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(subview)) {
            return spinner;
        }
    }
    return nullptr;
}

class WebImageTest : public ::testing::SandboxTest {
protected:
    std::string url(const std::string& path) const { return service.baseUrl() + path; }

    // The picture travels as encoded PNG and is decoded again on arrival. A downloaded picture is
    // therefore a new object, and tests compare its size with the one served here.
    void servePng(const std::string& path, int width, int height) {
        service.reply("GET", path, asText(webPicture(width, height)->pngData()), 200, "image/png");
    }

    // Downloads the URL directly; once it is done, every earlier transfer's result has been
    // delivered too.
    void settle(const std::string& path) {
        bool done = false;
        ImageDownloader::shared().downloadImage(
            url(path), ImageDownloadOptions::RetryFailed,
            unbound([&](ImagePtr, const std::optional<Error>&, ImageCacheType, bool,
                        const std::string&) { done = true; }));
        // A failed ASSERT in a helper ends the helper, not the test that called it, so the
        // caller's own checks still run.
        ASSERT_TRUE(loop().runUntil([&] { return done; }));
    }

    ::testing::FakeService service;
    // No test serves a 1 x 1 picture, so the placeholder cannot be confused with a download. Most
    // checks compare the pointer, which also shows that the very object passed in is displayed.
    const ImagePtr placeholder = webPicture(1, 1);
};

TEST_F(WebImageTest, ShowsThePlaceholderAtOnceThenThePicture) {
    servePng("/a.png", 9, 6);
    auto view = std::make_shared<ImageView>();
    WebImageOutcome outcome;
    setImageWithURL(view, url("/a.png"), placeholder, ImageDownloadOptions::None,
                    outcome.completion());
    // The loop has not run since the call, so the placeholder must have been set synchronously.
    EXPECT_EQ(view->image(), placeholder);

    ASSERT_TRUE(loop().runUntil([&] { return outcome.calls > 0; }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (Size{9, 6}));
    EXPECT_EQ(outcome.image, view->image());
    // None marks a picture that came from the service; the second load of the same URL below
    // reports Memory instead.
    EXPECT_EQ(outcome.cacheType, ImageCacheType::None);

    // Another view of the same URL is filled from memory before the call returns.
    auto other = std::make_shared<ImageView>();
    WebImageOutcome hit;
    setImageWithURL(other, url("/a.png"), placeholder, ImageDownloadOptions::None,
                    hit.completion());
    // Pointer equality shows that both views share one decoded picture, not two decodings of the
    // same bytes.
    EXPECT_EQ(other->image(), view->image());
    EXPECT_EQ(hit.cacheType, ImageCacheType::Memory);
    // The total is still the one request of the first load, so the second did not touch the
    // service.
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(WebImageTest, AFailedLoadKeepsThePlaceholder) {
    service.reply("GET", "/missing.png", "gone", 404, "text/plain");
    auto view = std::make_shared<ImageView>();
    WebImageOutcome outcome;
    setImageWithURL(view, url("/missing.png"), placeholder, ImageDownloadOptions::None,
                    outcome.completion());
    ASSERT_TRUE(loop().runUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.error);
    // The completion has already run with its error here, so this is the final state of the view
    // and not a moment before the failure.
    EXPECT_EQ(view->image(), placeholder);

    // No URL: the placeholder (here none) replaces the picture and nothing is requested.
    WebImageOutcome empty;
    setImageWithURL(view, "", nullptr, ImageDownloadOptions::None, empty.completion());
    EXPECT_FALSE(view->image());
    // No loop turn separates the call from this check, so the completion ran before the call
    // returned. The request count below still stands for the earlier 404.
    EXPECT_EQ(empty.calls, 1);
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(WebImageTest, ASecondLoadOfTheViewCancelsTheFirst) {
    servePng("/first.png", 2, 2);
    servePng("/second.png", 3, 3);
    service.hold("GET", "/first.png");
    auto view = std::make_shared<ImageView>();
    WebImageOutcome first, second;
    setImageWithURL(view, url("/first.png"), placeholder, ImageDownloadOptions::None,
                    first.completion());
    // The first request must have reached the service before the second load starts. Otherwise the
    // test might cancel a load that had not yet been sent, which is an easier case.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/first.png") == 1; }));
    setImageWithURL(view, url("/second.png"), placeholder, ImageDownloadOptions::None,
                    second.completion());
    ASSERT_TRUE(loop().runUntil([&] { return second.calls > 0; }));
    // Releasing after the second picture is in place gives the late reply its chance to overwrite
    // it; settle then waits until such a delivery would have happened.
    service.release("GET", "/first.png");
    settle("/first.png");

    EXPECT_EQ(first.calls, 0);
    ASSERT_TRUE(view->image());
    // The sizes decide the winner: 3 x 3 is the second picture, 2 x 2 would be the late first one.
    EXPECT_EQ(view->image()->size(), (Size{3, 3}));
}

TEST_F(WebImageTest, CancelledOrVanishedViewsAreLeftAlone) {
    servePng("/a.png", 2, 2);
    service.hold("GET", "/a.png");
    auto kept = std::make_shared<ImageView>();
    auto dropped = std::make_shared<ImageView>();
    WebImageOutcome forKept, forDropped;
    setImageWithURL(kept, url("/a.png"), placeholder, ImageDownloadOptions::None,
                    forKept.completion());
    setImageWithURL(dropped, url("/a.png"), placeholder, ImageDownloadOptions::None,
                    forDropped.completion());
    // One held request is awaited although two views asked for the URL.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/a.png") == 1; }));
    cancelCurrentImageLoad(*kept);
    // The test gives up its reference while the load is under way. forDropped outlives the view,
    // so an unwanted completion would be counted in a live object.
    dropped.reset();
    service.release("GET", "/a.png");
    settle("/a.png");

    EXPECT_EQ(forKept.calls, 0);
    // Cancelling leaves the placeholder where the load put it; it does not clear the view.
    EXPECT_EQ(kept->image(), placeholder);
    EXPECT_EQ(forDropped.calls, 0);
}

TEST_F(WebImageTest, ButtonImagesLoadPerStateAndKind) {
    servePng("/icon.png", 4, 4);
    servePng("/back.png", 5, 5);
    auto button = std::make_shared<Button>();
    WebImageOutcome icon, back;
    // Both loads use the same button and the same state, and differ in kind alone. If they shared
    // one slot, the second would cancel the first and icon.calls would stay at zero.
    setImageWithURL(button, url("/icon.png"), ControlState::Highlighted, placeholder,
                    ImageDownloadOptions::None, icon.completion());
    setBackgroundImageWithURL(button, url("/back.png"), ControlState::Highlighted, placeholder,
                              ImageDownloadOptions::None, back.completion());
    EXPECT_EQ(button->image(ControlState::Highlighted), placeholder);
    EXPECT_EQ(button->backgroundImage(ControlState::Highlighted), placeholder);

    ASSERT_TRUE(loop().runUntil([&] { return icon.calls > 0 && back.calls > 0; }));
    EXPECT_EQ(button->image(ControlState::Highlighted)->size(), (Size{4, 4}));
    EXPECT_EQ(button->backgroundImage(ControlState::Highlighted)->size(), (Size{5, 5}));
    // A picture loaded for Highlighted must not show up under Normal.
    EXPECT_FALSE(button->image(ControlState::Normal));

    // Each state and kind has its own load to cancel.
    service.hold("GET", "/late.png");
    // Two states now wait for the same URL, so cancelling one of them must leave the other's
    // interest in the download intact.
    servePng("/late.png", 6, 6);
    WebImageOutcome normal, selected;
    setImageWithURL(button, url("/late.png"), ControlState::Normal, nullptr,
                    ImageDownloadOptions::None, normal.completion());
    setImageWithURL(button, url("/late.png"), ControlState::Selected, nullptr,
                    ImageDownloadOptions::None, selected.completion());
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/late.png") == 1; }));
    cancelImageLoadForState(*button, ControlState::Normal);
    // Selected has an image load running but no background load. Cancelling the wrong kind must
    // not end it, which the wait for selected.calls below confirms.
    cancelBackgroundImageLoadForState(*button, ControlState::Selected);  // nothing running
    service.release("GET", "/late.png");
    ASSERT_TRUE(loop().runUntil([&] { return selected.calls > 0; }));
    // Selected has received the shared download by now, so Normal's silence comes from its
    // cancellation and not from a reply still on its way.
    EXPECT_EQ(normal.calls, 0);
    EXPECT_FALSE(button->image(ControlState::Normal));
    EXPECT_EQ(button->image(ControlState::Selected)->size(), (Size{6, 6}));
}

TEST_F(WebImageTest, ActivityIndicatorTurnsWhileLoading) {
    servePng("/a.png", 2, 2);
    service.hold("GET", "/a.png");
    // The frame is given so that the expected centre is known: half of 100 x 60 is (50, 30).
    auto view = std::make_shared<ImageView>(Rect{0, 0, 100, 60});
    setShowActivityIndicatorView(view, true);
    WebImageOutcome outcome;
    setImageWithURL(view, url("/a.png"), nullptr, ImageDownloadOptions::None, outcome.completion());
    // The spinner is looked up before the loop turns, so starting the load must already have added
    // and started it.
    auto spinner = spinnerOf(*view);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->center(), (Point{50, 30}));

    service.release("GET", "/a.png");
    ASSERT_TRUE(loop().runUntil([&] { return outcome.calls > 0; }));
    // The spinner has to be gone from the subviews, not just stopped or hidden.
    EXPECT_FALSE(spinnerOf(*view));
}

// An HttpImageCache that keeps what it is told and answers from it.
class RecordingCache : public HttpImageCache {
public:
    // A miss answers null, which sends the load on to the service; the URL is noted either way.
    ImagePtr cachedImageForRequest(const URLRequest& request) override {
        asked.push_back(request.url);
        const auto it = images.find(request.url);
        return it == images.end() ? nullptr : it->second;
    }
    void cacheImage(ImagePtr image, const URLRequest& request) override {
        // Assigning through the index replaces an earlier picture of the same URL, so the map
        // holds the latest one.
        images[request.url] = std::move(image);
    }
    std::vector<std::string> asked;
    std::map<std::string, ImagePtr> images;
};

TEST_F(WebImageTest, HttpLoadsAskTheCacheFirstAndHandItTheDownload) {
    servePng("/h.png", 4, 3);
    auto cache = std::make_shared<RecordingCache>();
    // The cache has to be installed before the load starts, since the load consults it first.
    setSharedHttpImageCache(cache);
    auto view = std::make_shared<ImageView>();
    setImageWithURLRequest(view, {url("/h.png")}, placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // This route is watched through the view itself. A failed load would leave the placeholder in
    // place and the wait would not succeed.
    ASSERT_TRUE(loop().runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->size(), (Size{4, 3}));
    // Asserted rather than expected, because the index operator used below would quietly insert a
    // null picture for a missing URL.
    ASSERT_EQ(cache->images.count(url("/h.png")), 1u);

    // Cached: shown at once, nothing requested.
    auto again = std::make_shared<ImageView>();
    setImageWithURLRequest(again, {url("/h.png")}, placeholder);
    // Checked without running the loop: a hit is shown synchronously and is the cache's own
    // object.
    EXPECT_EQ(again->image(), cache->images[url("/h.png")]);
    EXPECT_EQ(service.requests("GET", "/h.png").size(), 1u);
}

TEST_F(WebImageTest, ANewHttpLoadOfTheViewDropsTheEarlierPicture) {
    servePng("/old.png", 2, 2);
    servePng("/new.png", 5, 5);
    service.hold("GET", "/old.png");
    auto view = std::make_shared<ImageView>();
    int failures = 0;
    setImageWithURLRequest(view, {url("/old.png")}, nullptr, nullptr,
                           unbound([&](const Error&) { ++failures; }));
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/old.png") == 1; }));
    // Started while the old request is held. The view is still empty because the first load had no
    // placeholder, so the next wait can test for any picture at all.
    setImageWithURLRequest(view, {url("/new.png")});
    ASSERT_TRUE(loop().runUntil([&] { return view->image() != nullptr; }));
    service.release("GET", "/old.png");
    settle("/old.png");
    // settle downloads through ImageDownloader, not through the route under test, so the loop is
    // also drained before the view and the failure count are judged.
    loop().runUntilIdle();
    EXPECT_EQ(view->image()->size(), (Size{5, 5}));
    EXPECT_EQ(failures, 0) << "a cancelled load reports nothing";
}

TEST_F(WebImageTest, AnHttpLoadThatIsNoPictureFails) {
    // The status is 200, so the transfer itself succeeds and the failure has to come from decoding
    // the body.
    service.reply("GET", "/page", "<html></html>", 200, "text/html");
    auto view = std::make_shared<ImageView>();
    std::optional<Error> failure;
    setImageWithURLRequest(view, {url("/page")}, placeholder, nullptr,
                           unbound([&](const Error& error) { failure = error; }));
    ASSERT_TRUE(loop().runUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->code, HttpErrorCode::kCannotDecode);
    EXPECT_EQ(view->image(), placeholder);
}

// Whatever sets a picture while a load into it is on its way ends that load: the late picture
// never replaces what was set, and the load's completion never runs.
TEST_F(WebImageTest, APictureSetWhileALoadIsOnItsWayEndsTheLoad) {
    auto cache = std::make_shared<RecordingCache>();
    setSharedHttpImageCache(cache);
    const ImagePtr set = webPicture(2, 2);
    // With this entry in the cache, setImageWithURLRequest can show the picture at once, which
    // makes it usable as a setPicture step that needs no reply.
    cache->images[url("/cached.png")] = set;
    auto view = std::make_shared<ImageView>();
    auto button = std::make_shared<Button>();
    // One way to start a load, one way to set a picture over it, and one way to read the result.
    // The closures capture the test's locals by reference and are used while those are alive.
    struct Case {
        const char* name;
        std::function<void(const std::string& url, WebImageCompletion)> load;
        std::function<void()> setPicture;
        std::function<ImagePtr()> shown;
    };
    const Case cases[] = {
        {"an image view's image",
         [&](const std::string& u, WebImageCompletion done) {
             setImageWithURL(view, u, placeholder, ImageDownloadOptions::None, std::move(done));
         },
         [&] { view->setImage(set); }, [&] { return view->image(); }},
        {"an image view's image, by a load through the HTTP client",
         [&](const std::string& u, WebImageCompletion done) {
             setImageWithURL(view, u, placeholder, ImageDownloadOptions::None, std::move(done));
         },
         [&] { setImageWithURLRequest(view, {url("/cached.png")}); },
         [&] { return view->image(); }},
        {"a button's image for a state",
         [&](const std::string& u, WebImageCompletion done) {
             setImageWithURL(button, u, ControlState::Highlighted, placeholder,
                             ImageDownloadOptions::None, std::move(done));
         },
         [&] { button->setImage(set, ControlState::Highlighted); },
         [&] { return button->image(ControlState::Highlighted); }},
        {"a button's background image for a state",
         [&](const std::string& u, WebImageCompletion done) {
             setBackgroundImageWithURL(button, u, ControlState::Highlighted, placeholder,
                                       ImageDownloadOptions::None, std::move(done));
         },
         [&] { button->setBackgroundImage(set, ControlState::Highlighted); },
         [&] { return button->backgroundImage(ControlState::Highlighted); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh path per round, /late1.png to /late4.png, keeps a picture remembered from an
        // earlier round from answering at once, in which case no request would ever be waiting.
        const std::string path = "/late" + std::to_string(++round) + ".png";
        servePng(path, 6, 6);
        service.hold("GET", path);
        WebImageOutcome late;
        c.load(url(path), late.completion());
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", path) == 1; }));
        c.setPicture();
        service.release("GET", path);
        settle(path);

        ASSERT_TRUE(c.shown());
        // Three sizes separate the outcomes: 2 x 2 is the picture that was set, 1 x 1 the
        // placeholder and 6 x 6 the late download.
        EXPECT_EQ(c.shown()->size(), set->size()) << "not the late 6 x 6 picture";
        EXPECT_EQ(late.calls, 0);
    }
}

}  // namespace
}  // namespace sys
