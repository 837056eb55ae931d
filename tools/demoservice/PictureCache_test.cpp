#include "tools/demoservice/PictureCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace demoservice {
namespace {

// Pictures of 100 bytes each, counting how often each is drawn; "none" names no picture.
class PictureCacheTest : public ::testing::Test {
protected:
    PictureCache cache_{250, [this](std::string_view path) -> std::optional<std::string> {
                            ++draws_[std::string(path)];
                            if (path == "none") return std::nullopt;
                            return std::string(100, path.front());
                        }};
    std::map<std::string, int> draws_;
};

TEST_F(PictureCacheTest, APictureIsDrawnOnceWhileItIsKept) {
    for (int i = 0; i < 3; ++i) {
        const auto bytes = cache_.get("a");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(**bytes, std::string(100, 'a'));
    }
    EXPECT_EQ(draws_["a"], 1);
    EXPECT_FALSE(cache_.get("none"));
    EXPECT_FALSE(cache_.get("none"));
    EXPECT_EQ(draws_["none"], 2) << "nothing kept for a path without a picture";
}

TEST_F(PictureCacheTest, PastItsSizeTheLeastRecentlyAskedForIsDropped) {
    cache_.get("a");
    cache_.get("b");
    cache_.get("a");  // now "b" is the least recently asked for
    cache_.get("c");  // 300 bytes would pass the 250
    cache_.get("a");
    cache_.get("c");
    EXPECT_EQ(draws_["a"], 1);
    EXPECT_EQ(draws_["c"], 1);
    cache_.get("b");
    EXPECT_EQ(draws_["b"], 2) << "dropped and drawn again";
}

}  // namespace
}  // namespace demoservice
