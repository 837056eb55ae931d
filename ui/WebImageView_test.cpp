/*
 * Runs the web image view against a fake HTTP service and checks three things together: the
 * picture shown, the cover's visibility and the delegate's events in order. Races are made
 * repeatable by holding a reply at the service, changing the view or the session meanwhile, then
 * releasing the reply. After that a second request for the same path marks the moment when the
 * first transfer is over, so a late effect would already be visible. Pictures are told apart by
 * their pixel size.
 */
#include "ui/WebImageView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Window.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

// One flat colour throughout, so the size is what identifies a picture in the checks.
sys::ImagePtr webPicture(int width, int height) {
    return sys::Image::withPixels(sys::PixelBuffer(width, height, sys::Color::rgb255(10, 120, 60)));
}

// What the delegate heard, in order.
class Listener : public WebImageViewDelegate {
public:
    void onImageLoadStart(WebImageView&) override { events.push_back("start"); }
    void onImageLoadSuccess(WebImageView&, const sys::ImagePtr&) override {
        events.push_back("success");
    }
    void onImageLoadFailed(WebImageView&) override { events.push_back("failed"); }
    std::vector<std::string> events;
};

class WebImageViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The origin is off zero, so a child frame starting at 0,0 after layout shows that the
        // bounds were used and not the frame.
        view = sys::View::make<WebImageView>(sys::Rect{10, 10, 100, 80});
        // The view keeps its delegate weakly; the fixture's shared pointer is what keeps the
        // listener alive during a test.
        view->setDelegate(listener);
        view->setCoverImage(webPicture(20, 20));
    }
    std::string url(const std::string& path) const { return service.baseUrl() + path; }
    void servePng(const std::string& path, int width, int height) {
        // The picture is encoded as real PNG bytes, so the download passes through decoding and
        // must come back with the same size.
        const sys::Data bytes = webPicture(width, height)->pngData();
        service.reply("GET", path, std::string(bytes.begin(), bytes.end()), 200, "image/png");
    }
    bool coverShown() const { return !view->getCoverImageView()->isHidden(); }
    // Loads the URL again: once that is answered, the earlier transfer of it has ended too.
    void waitForTransferOf(const std::string& path) {
        bool done = false;
        sys::ImageDownloader::shared().downloadImage(
            url(path), sys::ImageDownloadOptions::None,
            sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                             bool, const std::string&) { done = true; }));
        // A fatal assertion in a helper leaves just the helper; the calling test goes on with its
        // next line.
        ASSERT_TRUE(loop().runUntil([&] { return done; }));
        loop().runUntilIdle();
    }
    // Waits for at least this many events. The exact list is compared afterwards, so a surplus
    // event that has already come fails the test there.
    void waitForEvents(std::size_t count) {
        ASSERT_TRUE(loop().runUntil([&] { return listener->events.size() >= count; }));
    }

    testing::FakeService service;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<WebImageView> view;
};

TEST_F(WebImageViewTest, TheCoverShowsUntilThePictureArrives) {
    servePng("/a.png", 6, 4);
    view->layoutIfNeeded();
    EXPECT_EQ(view->getImageView()->frame(), (sys::Rect{0, 0, 100, 80}));
    EXPECT_EQ(view->getImageView()->contentMode(), sys::ContentMode::ScaleAspectFill);
    EXPECT_EQ(view->getCoverImageView()->contentMode(), sys::ContentMode::Center);
    view->setImageUrl(url("/a.png"));
    EXPECT_EQ(view->getImageUrl(), url("/a.png"));
    // Checked before the loop runs again, while the answer is still outstanding.
    EXPECT_TRUE(coverShown());
    waitForEvents(2);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "success"}));
    EXPECT_EQ(view->getImageView()->image()->size(), (sys::Size{6, 4}));
    EXPECT_FALSE(coverShown());
}

// Nothing is served at this path, so the download ends in an error: the inner picture becomes null
// and the cover stays up.
TEST_F(WebImageViewTest, AFailedDownloadKeepsTheCover) {
    view->setImageUrl(url("/missing.png"));
    waitForEvents(2);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "failed"}));
    EXPECT_EQ(view->getImageView()->image(), nullptr);
    EXPECT_TRUE(coverShown());
}

TEST_F(WebImageViewTest, ANewUrlDropsTheEarlierDownload) {
    servePng("/old.png", 2, 2);
    servePng("/new.png", 7, 7);
    service.hold("GET", "/old.png");
    view->setImageUrl(url("/old.png"));
    // The old request must have reached the service before the URL changes; otherwise there would
    // be no transfer on its way to drop.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/old.png") == 1; }));
    view->setImageUrl(url("/new.png"));
    // Three events are two starts, one for each URL, and the success of the new one.
    waitForEvents(3);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "start", "success"}));
    service.release("GET", "/old.png");
    waitForTransferOf("/old.png");
    EXPECT_EQ(view->getImageView()->image()->size(), (sys::Size{7, 7}));
    // Still three after the old transfer has ended, so its picture was neither shown nor reported.
    EXPECT_EQ(listener->events.size(), 3u);

    // No URL: the running download is dropped, the start told, and nothing more.
    listener->events.clear();
    view->setImageUrl(std::nullopt);
    loop().runUntilIdle();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(coverShown());
}

// A local picture set while a download is on its way stays: the download ends, reporting
// nothing more, and its late picture never replaces it.
TEST_F(WebImageViewTest, ALocalPictureEndsTheDownloadOnItsWay) {
    servePng("/slow.png", 2, 2);
    service.hold("GET", "/slow.png");
    view->setImageUrl(url("/slow.png"));
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/slow.png") == 1; }));
    // Reports its own start and success at once, which with the download's start makes the three
    // events expected below.
    view->setImage(webPicture(5, 5));
    service.release("GET", "/slow.png");
    waitForTransferOf("/slow.png");
    EXPECT_EQ(view->getImageView()->image()->size(), (sys::Size{5, 5}));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "start", "success"}));
}

// A download asked under one man's session tells nothing once that session has ended: no
// picture, no success or failure for the delegate to act on; the cover stays.
TEST_F(WebImageViewTest, ADownloadThatComesAfterItsSessionEndedTellsNothing) {
    int round = 0;
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([&] { accounttest::signInAs("1002"); })) {
        SCOPED_TRACE(c.name);
        accounttest::signInAs("1001");
        listener->events.clear();
        // Each case asks for its own path, /his1.png, /his2.png and so on, so a picture loaded in
        // an earlier case cannot answer it.
        const std::string path = "/his" + std::to_string(++round) + ".png";
        servePng(path, 4, 4);
        service.hold("GET", path);
        view->setImageUrl(url(path));
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", path) == 1; }));
        // Runs the case's change of session while the reply is held; c.stands tells whether the
        // session that asked still counts afterwards.
        c.meanwhile();
        service.release("GET", path);
        waitForTransferOf(path);
        const std::vector<std::string> heard = c.stands
                                                   ? std::vector<std::string>{"start", "success"}
                                                   : std::vector<std::string>{"start"};
        EXPECT_EQ(listener->events, heard);
        EXPECT_EQ(view->getImageView()->image() != nullptr, c.stands);
        EXPECT_EQ(coverShown(), !c.stands);
        UserCenter::sharedInstance().logout();
        // Empties the inner view, so the next round's check for a picture starts from null. The
        // start and failed events this adds are cleared at the top of the loop.
        view->setImage(nullptr);
    }
}

// The ftp address is refused before the loading overload is reached, so no URL is stored and not
// even a start is reported.
TEST_F(WebImageViewTest, APlaceholderWithATextThatIsNoUrlShowsOnlyThePlaceholder) {
    view->setImageUrl(sys::Value("ftp://x/y.png"), "LoadingCircel");
    EXPECT_NE(view->getImageView()->image(), nullptr);
    EXPECT_EQ(view->getImageUrl(), std::nullopt);
    EXPECT_TRUE(listener->events.empty());
}

TEST_F(WebImageViewTest, ALocalPictureReportsStartThenSuccessOrFailure) {
    view->setImage(webPicture(3, 3));
    EXPECT_FALSE(coverShown());
    view->setImage(nullptr);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "success", "start", "failed"}));
    // A null local picture hides the cover too, unlike a failed download, which leaves it shown.
    EXPECT_FALSE(coverShown());
}

TEST_F(WebImageViewTest, ATapSendsTheActionUnlessTheFingerMoved) {
    auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    window->addSubview(view);
    // Built from an interface file: taps are ignored until a target is added.
    auto fromFile = sys::View::make<WebImageView>();
    fromFile->setFrame({10, 200, 100, 80});
    window->addSubview(fromFile);

    // Its value is unused. The view holds it weakly and asks whether it still lives, so it has to
    // outlast the taps.
    auto owner = std::make_shared<int>(0);
    int taps = 0;
    view->addTarget(owner, [&](WebImageView&) { ++taps; });
    auto& dispatch = sys::EventDispatch::sharedInstance();
    dispatch.tap(view);
    EXPECT_EQ(taps, 1);
    // The point lies inside the view, which spans 10 to 110 across and 10 to 90 down. Moving by
    // two points and one is enough to drop the press, so the count stays at 1.
    dispatch.touchDown(window, {50, 50});
    dispatch.touchMove({52, 51});
    dispatch.touchUp({52, 51});
    EXPECT_EQ(taps, 1);

    int fileTaps = 0;
    // This view was made without a frame, so tap handling is off and no target is set; addTarget
    // below supplies both.
    dispatch.tap(fromFile);
    EXPECT_EQ(fileTaps, 0);
    fromFile->addTarget(owner, [&](WebImageView&) { ++fileTaps; });
    dispatch.tap(fromFile);
    EXPECT_EQ(fileTaps, 1);
}

}  // namespace
