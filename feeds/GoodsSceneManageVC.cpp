/*
 * Supplies the parts of the request that belong to a goods scene: its address, its form fields and
 * its voice part, chosen by the publish or edit type and by the state of the recording.
 */
#include "feeds/GoodsSceneManageVC.h"

#include "account/UserInfo.h"
#include "feeds/SceneEditModelItem.h"
#include "feeds/SceneManager.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/net/MultipartFormData.h"
#include "platform/uikit/ClassRegistry.h"
#include "summon/voice/QYRecordAudio.h"

SYS_REGISTER_CLASS(GoodsSceneManageVC, SceneManageVC);

std::string GoodsSceneManageVC::postUrl() const {
    if (type() == SceneManageTypePublish) return kAddPath;
    if (type() == SceneManageTypeEdit) return kEditPath;
    // A type that is neither publish nor edit gives an empty address.
    return {};
}

sys::Dictionary GoodsSceneManageVC::postArgument() const {
    sys::Dictionary form{
        {"info", getSceneDescription()},
        {"photo", model()->goods()->img()},
        {"gid", model()->goods()->gid()},
        {"token", user() ? user()->accessToken() : std::string()},
    };
    // Without a clip there is no length to send.
    if (const auto seconds = recordTime()) form.set("timespan", *seconds);
    // An edit names its scene by sid and says whether the voice goes: without a clip voice_del is
    // "1".
    if (type() == SceneManageTypeEdit) {
        form.set("sid", model()->sid());
        form.set("voice_del", isRecord() ? "0" : "1");
    }
    return form;
}

void GoodsSceneManageVC::filePostWithFormData(sys::MultipartFormData& form) const {
    if (!isRecord()) return;
    const auto recording = getLocalRecord();
    // A clip may count as recorded with no local bytes; then no part is added, though voice_del
    // above stays "0".
    if (!recording || recording->empty()) return;
    if (auto amr = QYRecordAudio::encodeWAVToAmr(recording)) {
        form.appendPart("voice", "voice", "audio/AMR", std::move(*amr));
    }
}
