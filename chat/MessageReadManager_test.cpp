#include "chat/MessageReadManager.h"

#include <gtest/gtest.h>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "testing/SandboxTest.h"

namespace {

class MessageReadManagerTest : public testing::SandboxTest {
protected:
    static std::shared_ptr<MessageModel> clip(std::int64_t type = 5,
                                              sys::Value ext = sys::Value::dictionary({{"a", 1}})) {
        auto model = std::make_shared<MessageModel>();
        model->type = type;
        model->message =
            std::make_shared<sys::IMMessage>("m", "other", std::vector<sys::IMMessageBody>{});
        model->message->setExt(std::move(ext));
        return model;
    }

    struct Calls {
        std::vector<std::pair<std::shared_ptr<MessageModel>, std::shared_ptr<MessageModel>>> seen;
        MessageReadManager::UpdateViewCompletion completion() {
            return [this](const auto& previous, const auto& current) {
                seen.emplace_back(previous, current);
            };
        }
    };

    MessageReadManager& manager() { return *MessageReadManager::defaultManager(); }
};

TEST_F(MessageReadManagerTest, TapsStartStopAndSwitchClips) {
    const auto a = clip();
    const auto b = clip();
    Calls calls;
    EXPECT_TRUE(manager().prepareMessageAudioModel(a, calls.completion()));
    EXPECT_TRUE(a->isPlaying);
    EXPECT_TRUE(a->isPlayed);
    EXPECT_TRUE(MessageExt::isPlayed(a->message->ext())) << "the mark goes into the extension";

    EXPECT_TRUE(manager().prepareMessageAudioModel(b, calls.completion()));
    EXPECT_FALSE(a->isPlaying);
    EXPECT_TRUE(b->isPlaying);

    EXPECT_FALSE(manager().prepareMessageAudioModel(b, calls.completion()));
    EXPECT_FALSE(b->isPlaying);
    EXPECT_EQ(manager().audioMessageModel(), nullptr);

    using Pair = std::pair<std::shared_ptr<MessageModel>, std::shared_ptr<MessageModel>>;
    EXPECT_EQ(calls.seen, (std::vector<Pair>{{nullptr, a}, {a, b}, {b, nullptr}}));
}

TEST_F(MessageReadManagerTest, OnlyVoiceClipsPlayAndStoppingNothingAnswersNone) {
    Calls calls;
    const auto textRow = clip(1);
    EXPECT_FALSE(manager().prepareMessageAudioModel(textRow, calls.completion()));
    EXPECT_TRUE(calls.seen.empty());
    EXPECT_FALSE(textRow->isPlayed);
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);

    const auto bare = clip(5, sys::Value());
    EXPECT_TRUE(manager().prepareMessageAudioModel(bare, {}));
    EXPECT_TRUE(bare->isPlayed);
    EXPECT_TRUE(bare->message->ext().isNone()) << "no extension, nothing written";
    EXPECT_EQ(manager().stopMessageAudioModel(), bare);
    EXPECT_FALSE(bare->isPlaying);
    EXPECT_EQ(manager().stopMessageAudioModel(), nullptr);
}

}  // namespace
