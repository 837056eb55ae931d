/*
 * Sends real messages between two IM clients in one process and checks the rows made from them.
 * The fixture logs in the shared client as user "1" and a second client as user "2"; each test
 * sends through ChatSendHelper or builds a message by hand, then compares the row with what the
 * body held. Delivery happens on the test's loop, so bobsLast runs it until idle before it reads
 * the inbox. The voice test also rebuilds the second client to see what its store kept.
 */
#include "chat/MessageModelManager.h"

#include <gtest/gtest.h>

#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/File.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMHubTransport.h"
#include "testing/SandboxTest.h"

namespace {

// Keeps what a client received.
struct Inbox : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> messages;
    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        messages.push_back(message);
    }
};

// Two phones through the in-process hub: the app's own client for user "1" and another client
// for user "2".
class MessageModelManagerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        login(alice(), aliceChat);
        startBob();
    }

    static sys::IMClient& alice() { return sys::IMClient::shared(); }

    void startBob() {
        bob = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        // The inbox is attached before the login, so that a message arriving with the login is
        // kept too.
        bob->addDelegate(bobInbox);
        login(*bob, bobChat);
    }

    void login(sys::IMClient& client, const std::string& account) {
        bool done = false;
        client.asyncLogin(account, "pw",
                          sys::unbound([&](const sys::Value& info, std::optional<sys::Error>) {
                              done = info.isDictionary();
                          }));
        // The callback writes to the local variable done, so the loop has to run it before this
        // function returns.
        loop().runUntilIdle();
        // A failed ASSERT leaves only this helper, but as it is called from SetUp, GoogleTest then
        // skips the test body.
        ASSERT_TRUE(done);
    }

    // What bob received last, as his chat shows it.
    std::shared_ptr<MessageModel> bobsLast() {
        loop().runUntilIdle();
        EXPECT_FALSE(bobInbox->messages.empty());
        // EXPECT records the failure and goes on, so this return keeps back() from being called on
        // an empty vector; the empty row lets the caller's checks fail normally.
        if (bobInbox->messages.empty()) return std::make_shared<MessageModel>();
        // The second client is passed explicitly: with the default one, isSender would be judged
        // by the login of user "1" and come out true.
        return MessageModelManager::modelWithMessage(bobInbox->messages.back(), *bob);
    }

    static sys::Value user(const char* uid) {
        return sys::Value::dictionary({{"uid", uid}, {"nickname", "n" + std::string(uid)}});
    }

    const std::string aliceChat = LianxuPushManger::chatIDForUserID("1");
    const std::string bobChat = LianxuPushManger::chatIDForUserID("2");
    const sys::Value baseExt =
        sys::Value::dictionary({{"sender", user("1")}, {"target", user("2")}});
    std::unique_ptr<sys::IMClient> bob;
    // The inbox belongs to the fixture, not to the client, so it survives bob.reset() and startBob
    // attaches it to the next client with its earlier messages still in it.
    std::shared_ptr<Inbox> bobInbox = std::make_shared<Inbox>();
};

TEST_F(MessageModelManagerTest, TextTravelsAsEmoticonCodesAndShowsAsEmoji) {
    const auto sent =
        ChatSendHelper::sendTextMessageWithString("你好😊😀 [:p]", bobChat, false, false, baseExt);
    EXPECT_TRUE(sent->ext().isSame(baseExt)) << "the extension is the one given";
    EXPECT_EQ(sent->messageType(), sys::kIMOneToOneChat);

    const auto mine = MessageModelManager::modelWithMessage(sent);
    EXPECT_TRUE(mine->isSender);
    EXPECT_EQ(mine->username, aliceChat);
    // The typed code [:p] becomes 😋 in the sender's row as well, since both sides convert the
    // body's text when the row is made.
    EXPECT_EQ(mine->content, "你好😊😀 😋");

    const auto shown = bobsLast();
    // On the way 😊 is the code [):], while 😀 travels unchanged and the typed [:p] stays as
    // written. The row turns both codes into emoji.
    EXPECT_EQ(shown->message->firstBody()->text, "你好[):]😀 [:p]");
    EXPECT_EQ(shown->type, 1);
    EXPECT_EQ(shown->content, "你好😊😀 😋");
    EXPECT_FALSE(shown->isSender);
    EXPECT_FALSE(shown->isRead);
    EXPECT_EQ(shown->username, aliceChat);
    EXPECT_EQ(shown->messageId(), sent->messageId());
    EXPECT_EQ(shown->status(), sys::IMMessageStatus::Delivered);
    EXPECT_EQ(shown->message->ext(), baseExt);
}

TEST_F(MessageModelManagerTest, PicturesShowFromTheirThumbnails) {
    const auto photo = sys::Image::withPixels(sys::PixelBuffer(640, 480, sys::Color::black()));
    const auto sent =
        ChatSendHelper::sendImageMessageWithImage(photo, bobChat, false, false, baseExt);
    const auto mine = MessageModelManager::modelWithMessage(sent);
    EXPECT_EQ(mine->type, 2);
    ASSERT_TRUE(mine->image) << "a picture sent from this phone shows its local thumbnail";
    // The 640x480 photo is scaled by 200/640 = 0.3125, and 480 x 0.3125 = 150. The size shows that
    // image holds the thumbnail, while the row's size still gives the full picture.
    EXPECT_EQ(mine->image->size(), (sys::Size{200, 150}));
    EXPECT_TRUE(mine->thumbnailImage);
    EXPECT_EQ(mine->imageRemoteURL, "");
    EXPECT_EQ(mine->size, (sys::Size{640, 480}));
    EXPECT_EQ(mine->messageBody->displayName, "image.jpg");

    const auto shown = bobsLast();
    EXPECT_EQ(shown->type, 2);
    // The receiver's row has no full picture yet, only its remote URL and the decoded thumbnail.
    EXPECT_EQ(shown->image, nullptr);
    EXPECT_NE(shown->imageRemoteURL, "");
    ASSERT_TRUE(shown->thumbnailImage);
    EXPECT_EQ(shown->thumbnailSize, (sys::Size{200, 150}));
    EXPECT_EQ(shown->size, (sys::Size{640, 480}));
    EXPECT_EQ(shown->message->ext(), baseExt);

    // The third argument makes it a group message, which the conversation type confirms.
    const auto group = ChatSendHelper::sendImageMessageWithImage(photo, bobChat, true, false, {});
    EXPECT_EQ(group->messageType(), sys::kIMGroupChat);
}

TEST_F(MessageModelManagerTest, VoicePlayMarkStaysOnThisPhoneAcrossARestart) {
    const sys::Data clip{'#', '!', 'A', 'M', 'R', '\n', 0x3C};
    ChatSendHelper::sendVoice(sys::IMMessageBody::voiceDataBody(clip, "record", 3), bobChat, false,
                              false, baseExt);
    auto shown = bobsLast();
    EXPECT_EQ(shown->type, 5);
    EXPECT_EQ(shown->time, 3);
    ASSERT_TRUE(shown->chatVoice);
    EXPECT_EQ(shown->chatVoice->duration, 3);
    EXPECT_FALSE(shown->isPlayed);
    EXPECT_EQ(shown->message->ext(), baseExt) << "an extension without the mark stays as it is";
    // The row's localPath has to lead to a file with the very bytes that were sent.
    EXPECT_EQ(sys::readFile(shown->localPath), clip);

    // The first play marks it, in this phone's store only.
    sys::Value played = shown->message->ext().deepCopy();
    // The mark goes into a deep copy, which setExt then puts on the message, so a dictionary
    // shared with other values stays unchanged.
    played.asDictionary()->set("isPlayed", true);
    shown->message->setExt(played);
    ASSERT_TRUE(bob->updateMessageExtToDB(*shown->message));

    // The old client is destroyed first; startBob alone would build the new one while the old one
    // was still alive, as the assignment releases it last.
    bob.reset();
    startBob();
    // This message comes from the new client's store, not from the inbox, so the mark can only
    // have survived by being saved.
    const auto reloaded = bob->conversationForChatter(aliceChat)->latestMessage();
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(MessageModelManager::modelWithMessage(reloaded, *bob)->isPlayed);
    // The sender entry is still there, so marking the clip added to the extension without
    // replacing it.
    EXPECT_EQ(reloaded->ext()["sender"], baseExt["sender"]);

    // A voice message without any extension gets the mark "not played" in the store.
    ChatSendHelper::sendVoice(sys::IMMessageBody::voiceDataBody(clip, "record", 1), bobChat, false,
                              false, {});
    // Making the row is what writes the mark, so bobsLast has to run before the stored extension
    // is read below.
    shown = bobsLast();
    EXPECT_FALSE(shown->isPlayed);
    EXPECT_EQ(bob->conversationForChatter(aliceChat)->latestMessage()->ext(),
              sys::Value::dictionary({{"isPlayed", false}}));
}

TEST_F(MessageModelManagerTest, OtherBodiesAndSenders) {
    const auto thumbnail = sandbox() / "thumb.png";
    ASSERT_TRUE(sys::writeFileAtomically(
        thumbnail,
        sys::Image::withPixels(sys::PixelBuffer(32, 24, sys::Color::black()))->pngData()));
    sys::IMMessageBody video;
    video.type = sys::IMBodyType::Video;
    video.size = {320, 240};
    // The thumbnail size differs from the video's size on purpose: the row must report 320x240 for
    // both.
    video.thumbnailSize = {32, 24};
    video.thumbnailLocalPath = thumbnail.string();
    auto message = std::make_shared<sys::IMMessage>("v", aliceChat, std::vector{video});
    message->setFrom(aliceChat);  // the same account, from another phone
    auto model = MessageModelManager::modelWithMessage(message);
    EXPECT_TRUE(model->isSender);
    EXPECT_EQ(model->type, 3);
    EXPECT_EQ(model->size, (sys::Size{320, 240}));
    EXPECT_EQ(model->thumbnailSize, (sys::Size{320, 240}));
    ASSERT_TRUE(model->image);
    // Compares pointers: a video's two pictures are one decoded object.
    EXPECT_EQ(model->image, model->thumbnailImage);
    EXPECT_EQ(model->localPath, thumbnail.string());

    auto place = std::make_shared<sys::IMMessage>(
        "l", aliceChat, std::vector{sys::IMMessageBody::locationBody(31.2, 121.5, "上海")});
    // Without the group type the row would take its sender from the message's from account, not
    // from the group sender name.
    place->setMessageType(sys::kIMGroupChat);
    place->setGroupSenderName("someone");
    model = MessageModelManager::modelWithMessage(place);
    EXPECT_EQ(model->address, "上海");
    EXPECT_EQ(model->latitude, 31.2);
    EXPECT_EQ(model->username, "someone");
    EXPECT_FALSE(model->isSender);

    model = MessageModelManager::modelWithMessage(
        std::make_shared<sys::IMMessage>("e", aliceChat, std::vector<sys::IMMessageBody>{}));
    EXPECT_EQ(model->type, 0);

    // Comes last because the rows above need the login. The same video message was one's own a
    // moment ago; with no account it no longer is.
    alice().logoff(false);
    EXPECT_FALSE(MessageModelManager::modelWithMessage(message)->isSender)
        << "without a login nothing is one's own";
}

}  // namespace
