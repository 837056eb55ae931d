// URL texts from outside (replies, opened links, pages): escaping and unescaping, query texts,
// joining paths to the API host, URL checks and scheme checks never fail badly, and escaping
// then unescaping gives the text back.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/HttpClient.h"
#include "platform/uikit/Application.h"
#include "ui/GlobalConfig.h"
#include "ui/LibUtil.h"
#include "ui/NSString_ImageAdjust.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sys::HttpClient client("http://127.0.0.1:8080/base/");
    const std::string text(fuzz::textOf(data, size));

    (void)LibUtil::urlDecode(text);
    if (const auto query = LibUtil::decomposeUrl(text)) (void)LibUtil::composeUrl(*query);
    if (sys::Utf8::isValid(text)) FUZZ_CHECK(LibUtil::urlDecode(LibUtil::urlEncode(text)) == text);
    (void)client.resolve(text);
    (void)imageUrlAdjustWithType(text, size % 8);
    (void)GlobalConfig::isValidateUrl(sys::Value(text));
    (void)sys::Application::shared().canOpenURL(text);
    return 0;
}
