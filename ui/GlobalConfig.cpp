/*
 * Gathers the small tools that screens call without creating an object: checks on loosely typed
 * values, toasts and alerts, device facts, hand-offs to other applications, dates, text patterns,
 * view factories and keyboard handling. No instance state is kept; what persists lives in the
 * platform's shared objects, such as the user defaults, and in patterns compiled on first use.
 * Input is checked first, and a bad value mostly ends in an empty result, a zero or no action
 * rather than an error. Calls, messages, mails and web addresses pass one URL check before the
 * application object opens them. Both toasts measure their text, build a label, show it on the key
 * window and schedule its removal.
 */
#include "ui/GlobalConfig.h"

#include <unicode/regex.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/KeyValueCoding.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Transition.h"
#include "platform/uikit/Window.h"
#include "shell/NSString_Hashing.h"
#include "ui/NSDateFormatter_Category.h"
#include "ui/NSString_SystemPath.h"

namespace {

// Used both to measure a toast's text and to size its label. The two must agree, or the text wraps
// into a different number of lines than the height allows for.
constexpr double kToastWidth = 220;
constexpr double kToastFontSize = 14;
// Default for writing dates, while the next constant is the default for reading them. They use
// different separators, so a caller that wants to read back what it wrote should name one format
// for both.
constexpr const char* kDisplayFormat = "yyyy.MM.dd HH:mm:ss";
constexpr const char* kParseFormat = "yyyy-MM-dd HH:mm:ss";

// A text (its leading integer) or a number as an integer of the type, saturated; anything
// else 0.
template <typename Int>
Int integerValue(const sys::Value& value) {
    // Clamps before narrowing, because a plain cast could wrap a large value into an unrelated
    // one. For a 32-bit Int, 3000000000 gives 2147483647, not a negative number.
    return static_cast<Int>(std::clamp<std::int64_t>(sys::KeyValueCoding::integerValue(value),
                                                     std::numeric_limits<Int>::min(),
                                                     std::numeric_limits<Int>::max()));
}

// An ICU pattern compiled once, that the whole of a text must match. Matching makes its own
// matcher, so one pattern serves every thread.
class WholeTextPattern {
public:
    // A pattern that does not compile leaves pattern_ null instead of throwing, and matches() then
    // answers false for every text.
    explicit WholeTextPattern(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        // compile() hands over a new object that the caller must delete, so the result goes
        // straight into the owning pointer.
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0,
                                                  parseError, status));
        if (U_FAILURE(status)) pattern_.reset();
    }

    bool matches(std::string_view text) const {
        if (!pattern_) return false;
        // The matcher refers to this string rather than copying it, so the string must be a named
        // local that lives longer than the matcher. Declaring it first ensures that, since locals
        // are destroyed in reverse order.
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        if (U_FAILURE(status)) return false;
        // matches() succeeds only if the pattern covers the entire input, unlike find(), which
        // accepts a part. That is why patterns without ^ and $ are still whole-text checks.
        const bool matched = matcher->matches(status);
        // An error while matching counts as no match, so callers never see ICU's status.
        return U_SUCCESS(status) && matched;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

bool isHexDigit(char c) {
    // The cast matters: where char is signed, a UTF-8 byte is negative, and passing a negative
    // value other than EOF to isxdigit is undefined.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether the text makes a URL: printable ASCII characters that URLs allow, well-formed
// percent escapes, at most one fragment mark.
bool isValidUrlText(std::string_view text) {
    static constexpr std::string_view kNotAllowed = " \"<>\\^`{|}";
    if (text.empty()) return false;
    int fragments = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Rejects control characters, the blank, DEL and every byte of a non-ASCII character, so
        // text in another script must be percent-escaped before it gets here.
        if (c <= 0x20 || c >= 0x7F ||
            kNotAllowed.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        if (c == '#' && ++fragments > 1) return false;
        // The length test comes first so that the two digits are read only if they exist. "%41"
        // passes with i + 2 = 2 below size 3, while "%4" fails because 2 is not below size 2.
        if (c == '%' &&
            (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])))
            return false;
    }
    return true;
}

// Escapes every byte that is not legal in a URL (UTF-8 bytes, blanks, "%" itself...).
std::string escapeWholeUrl(std::string_view text) {
    // The listed marks are left as they are, so "?", "&" and "=" in a finished address still
    // separate its parts. "%" is not listed, so "50%" becomes "50%25" and then passes
    // isValidUrlText; text that is already escaped would be escaped again.
    return sys::percentEscape(text, "-_.!~*'();/?:@&=+$,#");
}

// The common exit for the call, message, mail and web hand-offs. A rejected text is dropped
// silently, so a caller gets no sign that nothing was opened.
void openValidUrl(const std::string& url) {
    if (isValidUrlText(url)) sys::Application::shared().openURL(url);
}

// A label of white 14-point wrapped centred text with rounded corners, touch-transparent.
std::shared_ptr<sys::Label> makeToastLabel(const std::string& message, sys::Rect frame,
                                           sys::Color background) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(message);
    label->setTextColor(sys::Color::whiteColor());
    label->setFont(sys::Font::system(kToastFontSize));
    label->setTextAlignment(sys::TextAlignment::Center);
    // Zero lifts the limit on lines, so a long message wraps down the whole height measured for
    // it.
    label->setNumberOfLines(0);
    label->setBackgroundColor(background);
    label->layer().cornerRadius = 7;
    // Without clipping, the rounded corners might not cut off what is drawn inside the label.
    label->setClipsToBounds(true);
    label->setUserInteractionEnabled(false);
    return label;
}

// Shows the label on the key window and removes it `seconds` later.
void showOnKeyWindowFor(const std::shared_ptr<sys::Label>& label, double seconds) {
    const auto window = sys::Application::shared().keyWindow();
    // Without a key window the label is never attached, and no removal is scheduled. A caller can
    // detect this by the label's missing superview.
    if (!window) return;
    window->addSubview(label);
    // The delayed step holds the label weakly, so it does not keep alive a label that has gone
    // earlier; lock() then gives null and nothing is done.
    postAfterLasting(LastingStep::ViewTakesItselfAway, seconds,
                     [weak = std::weak_ptr<sys::Label>(label)] {
                         if (const auto shown = weak.lock()) shown->removeFromSuperview();
                     });
}

// The toast's height: the text's height plus 10, then 10 more for the box.
double toastTextHeight(const std::string& message) {
    // With a text 17 points high this returns 27, and the callers' frames add 10 more, making a
    // box of 37 points. The font size must match the one makeToastLabel sets.
    return GlobalConfig::getAdjustHeightOfContent(message, kToastWidth, kToastFontSize).height + 10;
}

// One run takes 0.2 s and is repeated twice, so a pulse lasts 0.4 s, or 0.8 s when each run also
// plays backwards. Both end well within the 2 s that the animated toast stays up.
std::shared_ptr<sys::BasicAnimation> pulse(std::string keyPath, double from, double to,
                                           bool autoreverses) {
    auto animation = sys::BasicAnimation::withKeyPath(std::move(keyPath));
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(0.2);
    animation->setAutoreverses(autoreverses);
    // Goes together with the forwards fill: the animation has to stay attached after it ends for
    // its final state to remain visible.
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(sys::FillMode::Forwards);
    animation->setRepeatCount(2);
    return animation;
}

std::shared_ptr<sys::View> blankView(double width, double height) {
    return std::make_shared<sys::View>(sys::Rect{0, 0, width, height});
}

}  // namespace

bool GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value) {
    // The kind is tested first, so asString() is only called on a text. The array and dictionary
    // checks below rely on the same order.
    return value.isString() && !value.asString().empty();
}

bool GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(const sys::Value& value) {
    return value.isArray() && value.count() > 0;
}

bool GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(const sys::Value& value) {
    return value.isDictionary() && value.count() > 0;
}

std::string GlobalConfig::convertToString(const sys::Value& value) {
    return isKindOfNSStringClassAndLenthGreaterThanZero(value) ? value.asString() : std::string();
}

sys::ArrayPtr GlobalConfig::convertToArray(const sys::Value& value) {
    // A filled array is handed back itself, so changes made through the result reach the source.
    // An empty array fails the check and is replaced by a new one, so additions to that result do
    // not reach the source. convertToDictionary behaves the same way.
    if (isKindOfNSArrayClassAndCountGreaterThanZero(value)) return value.asArray();
    return std::make_shared<sys::Array>();
}

sys::DictionaryPtr GlobalConfig::convertToDictionary(const sys::Value& value) {
    if (isKindOfNSDictionaryClassAndCountGreaterThanZero(value)) return value.asDictionary();
    return std::make_shared<sys::Dictionary>();
}

sys::Value GlobalConfig::convertToNumber(const sys::Value& value) {
    // The fallback is a boolean, which counts as a number here, so the caller can read the result
    // as a number in either case.
    return value.isNumber() ? value : sys::Value(false);
}

void GlobalConfig::saveUserDefaultWithDictionary(const sys::Dictionary& dictionary) {
    sys::UserDefaults& defaults = sys::UserDefaults::standard();
    defaults.setObjects(dictionary);  // one write for them all
    defaults.synchronize();
}

// ---- Toast, alerts, text measurement, stored-setting reads and first-show flags

void GlobalConfig::alert(const std::string& text) {
    std::make_shared<sys::AlertView>(text, "",
                                     std::optional<sys::AlertButton>(sys::AlertButton{"确定", {}}))
        ->show();
}

bool GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value,
                                                                const std::string& alertText) {
    // The overload without alert text decides; this one only adds the alert. The result is the
    // same whether or not the alert is shown.
    const bool passes = isKindOfNSStringClassAndLenthGreaterThanZero(value);
    if (!passes) alert(alertText);
    return passes;
}

void GlobalConfig::showAlertViewWithMessage(const std::string& message, double offset) {
    if (message.empty()) return;
    // The message and offset are captured by value because the block runs later, when the caller's
    // string may no longer exist.
    postInSession([message, offset] {
        const double h = toastTextHeight(message);
        const sys::Rect screen = sys::Screen::main().bounds();
        // The box is h + 10 high, so that full height is taken off before halving. On a 320 by 480
        // screen with h = 27, x is 50 and y is 221.5 minus offset; a positive offset moves the
        // toast up.
        const sys::Rect frame{(screen.width() - kToastWidth) / 2,
                              (screen.height() - h - 10) / 2 - offset, kToastWidth, h + 10};
        showOnKeyWindowFor(makeToastLabel(message, frame, sys::Color::rgba(0, 0, 0, 0.5)), 1);
    });
}

void GlobalConfig::showAnimationAlertViewWithMessage(const std::string& message) {
    if (message.empty()) return;
    postInSession([message] {
        const double h = toastTextHeight(message);
        const sys::Rect screen = sys::Screen::main().bounds();
        const sys::Rect frame{(screen.width() - kToastWidth) / 2, 100, kToastWidth, h + 10};
        const auto label =
            makeToastLabel(message, frame, sys::Color::rgba(1.0, 100.0 / 255, 165.0 / 255));
        showOnKeyWindowFor(label, 2);
        // showOnKeyWindowFor attaches nothing when there is no key window, and a label that is not
        // on screen needs no animation.
        if (!label->superview()) return;
        label->addAnimation(pulse("opacity", 0.5, 0.8, false));
        label->addAnimation(pulse("transform.scale", 0.95, 1.0, true));
    });
}

sys::Size GlobalConfig::getAdjustHeightOfContent(std::string_view content, double width,
                                                 double fontSize) {
    return sys::Font::measure(content, sys::Font::system(fontSize), sys::Size{width, 0});
}

std::string GlobalConfig::getObjectWithKey(std::string_view key) {
    return convertToString(sys::UserDefaults::standard().objectForKey(key));
}

// The answer depends on the installation, not on the user. For class "Home" and user "42" the
// first call stores "introHome" and "introHomeuid42" and returns true; a later call by user "43"
// adds "introHomeuid43" but returns false.
bool GlobalConfig::isFirshShowIntroViewOfClass(const std::string& className) {
    const std::string introKey = "intro" + className;
    // Must be read before the save below, which stores the very flag tested here. Asking therefore
    // uses up the first time: a second call returns false even if the screen never showed its
    // intro.
    const bool first = sys::UserDefaults::standard().objectForKey(introKey).isNone();
    sys::Dictionary flags;
    if (first) flags.set(introKey, true);
    flags.set(introKey + "uid" + UserCenter::currentUserID(), true);
    saveUserDefaultWithDictionary(flags);
    return first;
}

// ---- Device and version information

std::string GlobalConfig::systemVersion() {
    return sys::Application::shared().systemVersion();
}

std::string GlobalConfig::appVersion() {
    return sys::Config::shared().get("app_version", "1.0.0");
}

double GlobalConfig::appBulidVersion() {
    const double build = sys::TextNumbers::doubleValue(sys::Config::shared().get("app_build", "1"));
    // Turns an infinite or not-a-number reading into 0, so callers can compare and compute with
    // the result.
    return std::isfinite(build) ? build : 0;
}

std::string GlobalConfig::bundleIdentifier() {
    return sys::Config::shared().get("bundle_identifier", "com.drapolix.client");
}

std::string GlobalConfig::deviceType() {
    return sys::Application::shared().deviceModel();
}

bool GlobalConfig::isIPodTouch() {
    return deviceType() == "iPod touch";
}

bool GlobalConfig::isIpad() {
    return deviceType() == "iPad";
}

bool GlobalConfig::versionIsIOS7() {
    // Compares numbers, not texts: "10.0" reads as 10 and passes, whereas as text "10" would sort
    // before "7".
    return sys::TextNumbers::integerValue(systemVersion()) >= 7;
}

std::string GlobalConfig::currentDeviceModel() {
    // Maps hardware identifiers to display names by exact match. Several identifiers share a name,
    // for example "iPhone3,1" and "iPhone3,2", so a name cannot be turned back into one
    // identifier. New hardware needs a new row.
    static constexpr std::pair<std::string_view, std::string_view> kModels[] = {
        {"iPhone1,1", "iPhone2G(A1203)"},
        {"iPhone1,2", "iPhone3G(A1241/A1324)"},
        {"iPhone2,1", "iPhone3GS(A1303/A1325)"},
        {"iPhone3,1", "iPhone4(A1332)"},
        {"iPhone3,2", "iPhone4(A1332)"},
        {"iPhone3,3", "iPhone4(A1349)"},
        {"iPhone4,1", "iPhone4S(A1387/A1431)"},
        {"iPhone5,1", "iPhone5(A1428)"},
        {"iPhone5,2", "iPhone5(A1429/A1442)"},
        {"iPhone5,3", "iPhone5c(A1456/A1532)"},
        {"iPhone5,4", "iPhone5c(A1507/A1516/A1526/A1529)"},
        {"iPhone6,1", "iPhone5s(A1453/A1533)"},
        {"iPhone6,2", "iPhone5s(A1457/A1518/A1528/A1530)"},
        {"iPhone7,1", "iPhone6Plus(A1522/A1524)"},
        {"iPhone7,2", "iPhone6(A1549/A1586)"},
        {"iPod1,1", "iPodTouch1G(A1213)"},
        {"iPod2,1", "iPodTouch2G(A1288)"},
        {"iPod3,1", "iPodTouch3G(A1318)"},
        {"iPod4,1", "iPodTouch4G(A1367)"},
        {"iPod5,1", "iPodTouch5G(A1421/A1509)"},
        {"iPad1,1", "iPad1G(A1219/A1337)"},
        {"iPad2,1", "iPad2(A1395)"},
        {"iPad2,2", "iPad2(A1396)"},
        {"iPad2,3", "iPad2(A1397)"},
        {"iPad2,4", "iPad2(A1395+New Chip)"},
        {"iPad2,5", "iPadMini1G(A1432)"},
        {"iPad2,6", "iPadMini1G(A1454)"},
        {"iPad2,7", "iPadMini1G(A1455)"},
        {"iPad3,1", "iPad3(A1416)"},
        {"iPad3,2", "iPad3(A1403)"},
        {"iPad3,3", "iPad3(A1430)"},
        {"iPad3,4", "iPad4(A1458)"},
        {"iPad3,5", "iPad4(A1459)"},
        {"iPad3,6", "iPad4(A1460)"},
        {"iPad4,1", "iPadAir(A1474)"},
        {"iPad4,2", "iPadAir(A1475)"},
        {"iPad4,3", "iPadAir(A1476)"},
        {"iPad4,4", "iPadMini2G(A1489)"},
        {"iPad4,5", "iPadMini2G(A1490)"},
        {"iPad4,6", "iPadMini2G(A1491)"},
        {"i386", "iPhoneSimulator"},
        {"x86_64", "iPhoneSimulator"},
    };
    const std::string& machine = sys::Application::shared().deviceMachine();
    for (const auto& [hardware, model] : kModels) {
        if (hardware == machine) return std::string(model);
    }
    // An identifier outside the table, such as "iPhone8,1", is returned unchanged, so the result
    // still tells devices apart.
    return machine;
}

// ---- Hand-offs

void GlobalConfig::makeCall(const std::string& phoneNumber) {
    if (isIPodTouch()) {
        alert("设备不支持打电话功能！");
        return;
    }
    // The number is not escaped, so one containing a blank fails the URL check and no call starts.
    // sendSms treats its number the same way.
    openValidUrl("tel:" + phoneNumber);
}

void GlobalConfig::sendSms(const std::string& phoneNumber) {
    openValidUrl("sms:" + phoneNumber);
}

void GlobalConfig::sendEmail(const std::string& address, const std::string& cc,
                             const std::string& subject, const std::string& body) {
    // The address is put together first and escaped as a whole, which lets blanks and non-ASCII
    // text in the subject and body pass the URL check. All four fields are written even when
    // empty.
    openValidUrl(escapeWholeUrl("mailto:" + address + "?cc=" + cc + "&subject=" + subject +
                                "&body=" + body));
}

void GlobalConfig::openUrl(const std::string& url) {
    openValidUrl(url);
}

void GlobalConfig::paste(const std::string& text) {
    sys::Pasteboard::general().setString(text);
}

// ---- Dates

std::string GlobalConfig::dateFormater(const sys::Value& timestamp,
                                       const std::optional<std::string>& format) {
    // Saturates at 2147483647, so any later instant, including a timestamp in milliseconds, is
    // shown as 19 January 2038, 03:14:07 UTC. A value that is neither text nor number reads as 0,
    // the start of 1970.
    const auto seconds = integerValue<std::int32_t>(timestamp);
    return date(sys::Date{static_cast<double>(seconds)}, format);
}

std::string GlobalConfig::date(sys::Date date, const std::optional<std::string>& format) {
    // Only a missing format selects the default; an empty format string is passed on as given.
    return dateFormatterWithFormat(format.value_or(kDisplayFormat)).stringFromDate(date);
}

double GlobalConfig::datetoTimeStamp(std::string_view text,
                                     const std::optional<std::string>& format) {
    const auto parsed = dateFormatterWithFormat(format.value_or(kParseFormat)).dateFromString(text);
    // Zero is also the true result for the first instant of 1970, so a caller cannot tell that
    // date from a text that failed to parse.
    return parsed ? parsed->secondsSince1970 : 0;
}

int GlobalConfig::dateCompareWithCurrentDate(const sys::Value& timestamp) {
    // Read as 64 bits, so instants beyond 2038 still compare correctly here, unlike in
    // dateFormater.
    const auto instant = static_cast<double>(integerValue<std::int64_t>(timestamp));
    const double now = sys::RunLoop::main().date().secondsSince1970;
    // The current time may carry a fraction while the timestamp is whole: 1000 against 1000.4
    // gives -1. Expect 0 only on an exact tie, not for "within the same second".
    return instant < now ? -1 : instant > now ? 1 : 0;
}

// ---- Validation patterns

bool GlobalConfig::isValidateUrl(const sys::Value& text) {
    static const WholeTextPattern kUrl("http+s?:[^\\s]*");
    // The kind check runs first, so values that are not text give false without reaching the
    // pattern. Like the patterns below, this one is a function-local static, compiled once on the
    // first call, with initialisation that is safe across threads.
    return isKindOfNSStringClassAndLenthGreaterThanZero(text) && kUrl.matches(text.asString());
}

bool GlobalConfig::isValidateEmail(std::string_view text) {
    static const WholeTextPattern kEmail("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return kEmail.matches(text);
}

bool GlobalConfig::isValidateMobile(std::string_view text) {
    // After the optional prefix come exactly 11 digits: a three-digit group from the list and
    // eight more. A number starting 154 fails because 4 is missing from the 15 group, and "+86"
    // fails because the prefix allows no plus sign.
    static const WholeTextPattern kMobile(
        "^(0|86|17951)?(13[0-9]|15[012356789]|17[678]|18[0-9]|14[57])[0-9]{8}$");
    return kMobile.matches(text);
}

bool GlobalConfig::isValidateCarNo(std::string_view text) {
    // Exactly six ASCII characters in all: "A12345" passes, while "A1234" and "1A2345" fail.
    static const WholeTextPattern kCarNo("^[A-Za-z]{1}[A-Za-z_0-9]{5}$");
    return kCarNo.matches(text);
}

// ---- View factories

std::shared_ptr<sys::View> GlobalConfig::createViewWithFrame(sys::Rect frame) {
    auto view = std::make_shared<sys::View>(frame);
    view->setBackgroundColor(sys::Color::clear());
    return view;
}

std::shared_ptr<sys::ImageView> GlobalConfig::createImageViewWithFrame(sys::Rect frame,
                                                                       std::string_view imageName) {
    auto imageView = std::make_shared<sys::ImageView>(frame);
    imageView->setImage(sys::Image::named(imageName));
    return imageView;
}

std::shared_ptr<sys::Label> GlobalConfig::createLabelWithFrame(sys::Rect frame, std::string text,
                                                               double fontSize,
                                                               sys::Color textColor) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(std::move(text));
    label->setTextColor(textColor);
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setFont(sys::Font::system(fontSize));
    label->setBackgroundColor(sys::Color::clear());
    return label;
}

std::shared_ptr<sys::TextField> GlobalConfig::createTextFieldWithFrame(sys::Rect frame,
                                                                       std::string placeholder) {
    auto field = std::make_shared<sys::TextField>(frame);
    field->setPlaceholder(std::move(placeholder));
    field->setBorderStyle(sys::TextBorderStyle::RoundedRect);
    return field;
}

std::shared_ptr<sys::Button> GlobalConfig::createButtonWithFrame(
    sys::Rect frame, std::string_view imageName, std::string title,
    std::weak_ptr<const void> target, std::function<void(sys::Control&)> action) {
    auto button = std::make_shared<sys::Button>(frame);
    // With an empty action nothing is registered, so the button can be created first and given its
    // handler later.
    if (action) {
        button->addTarget(std::move(target), sys::ControlEvent::TouchUpInside, std::move(action));
    }
    // Looked up once and used for both states, so pressing the button does not change its
    // background.
    const sys::ImagePtr image = sys::Image::named(imageName);
    button->setBackgroundImage(image, sys::ControlState::Normal);
    button->setBackgroundImage(image, sys::ControlState::Highlighted);
    button->setTitle(std::move(title), sys::ControlState::Normal);
    button->titleLabel()->setFont(sys::Font::system(14));
    button->setTitleColor(sys::Color::black(), sys::ControlState::Normal);
    return button;
}

void GlobalConfig::textFieldAddLeftView(const std::shared_ptr<sys::View>& view) {
    textField(view, true, 5);
}

void GlobalConfig::textField(const std::shared_ptr<sys::View>& view, bool left, double width) {
    // The cast gives null both for a null view and for a view of another class, so either one is
    // ignored.
    const auto field = std::dynamic_pointer_cast<sys::TextField>(view);
    if (!field) return;
    // The pad copies the field's height at this moment, so set the field's frame before padding
    // it.
    auto pad = blankView(width, field->frame().height());
    if (left) {
        field->setLeftView(std::move(pad));
        // Side views are not displayed by default in a text field; this mode makes the blank view
        // take up its space whether or not the field is being edited.
        field->setLeftViewMode(sys::TextFieldViewMode::Always);
    } else {
        field->setRightView(std::move(pad));
        field->setRightViewMode(sys::TextFieldViewMode::Always);
    }
}

// ---- Screens, files and other utilities

std::shared_ptr<sys::Object> GlobalConfig::viewController(std::string_view className) {
    if (className.empty()) return nullptr;
    // The result has the general object type, so the caller must cast it to the screen class it
    // expects and handle null.
    return sys::ClassRegistry::create(className);
}

void GlobalConfig::push(bool push, const std::shared_ptr<sys::ViewController>& viewController,
                        const std::shared_ptr<sys::NavigationController>& navigationController,
                        std::int64_t animationType, std::int64_t subType, double duration) {
    if (!navigationController) return;
    static constexpr const char* kTypes[] = {"push", "moveIn", "fade", "reveal"};
    static constexpr const char* kSubtypes[] = {"fromLeft", "fromRight", "fromTop", "fromBottom"};
    auto transition = std::make_shared<sys::Transition>();
    // The codes start at 1 and the table at 0, so 3 picks "fade". A code outside 1 to 4 is
    // skipped, leaving the transition's own default; the subtype works alike.
    if (animationType >= 1 && animationType <= 4) transition->setType(kTypes[animationType - 1]);
    if (subType >= 1 && subType <= 4) transition->setSubtype(kSubtypes[subType - 1]);
    transition->setDuration(duration == 0 ? 1 : duration);
    // Added before the stack changes, because a transition animates the layer changes that follow
    // it.
    navigationController->view()->addAnimation(std::move(transition), "animation");
    if (push) {
        navigationController->pushViewController(viewController, true);
    } else {
        // Popping ignores viewController, so it may be null in that case.
        navigationController->popViewControllerAnimated(true);
    }
}

std::optional<std::string> GlobalConfig::recordFileNameWithDate(std::string_view date,
                                                                std::string_view uid) {
    // Only the date is required. An empty user id is accepted, and the hash then covers the date
    // alone. The same date and id always give the same name, so a recording can be found again
    // from those two values.
    if (date.empty()) return std::nullopt;
    std::string text(date);
    text += uid;
    return MD5Hash(text);
}

std::string GlobalConfig::getDocumentPath(std::string_view fileName) {
    return DocumentPathByAppending(fileName);
}

sys::ImagePtr GlobalConfig::imageWithImageSimple(const sys::Image& image, sys::Size size) {
    sys::BitmapContext context(size, 1, sys::Color::clear());
    // The image fills the whole target without keeping its proportions: a 100 by 50 image drawn at
    // 50 by 50 is squeezed to half its width.
    context.drawImage(image, sys::Rect{0, 0, size.width, size.height});
    return context.image();
}

void GlobalConfig::keyBoardDidShow(const sys::Notification& notification,
                                   sys::ScrollView& scrollView) {
    const sys::Rect keyboard =
        sys::Keyboard::rectFromValue(notification.userInfo[sys::kKeyboardFrameBeginUserInfoKey]);
    // The keyboard rectangle is copied into the block, but the scroll view is captured by
    // reference and must still exist when the block runs.
    sys::Animation::animate(0.5, [&scrollView, keyboard] {
        // Only the bottom edge is set. The insets replace the scroll view's current ones instead
        // of adding to them, so showing the keyboard twice does not double the space.
        const sys::EdgeInsets insets{0, 0, keyboard.height(), 0};
        scrollView.setContentInset(insets);
        scrollView.setScrollIndicatorInsets(insets);
    });
}

void GlobalConfig::keyBoardDidDisapper(const sys::Notification& notification,
                                       sys::ScrollView& scrollView) {
    (void)notification;
    sys::Animation::animate(0.5, [&scrollView] {
        // Sets all four edges to zero rather than restoring earlier values, so a screen with
        // insets of its own must set them again afterwards.
        scrollView.setContentInset(sys::EdgeInsets{});
        scrollView.setScrollIndicatorInsets(sys::EdgeInsets{});
    });
}

void GlobalConfig::textFieldReturnKeyWithArray(
    const std::vector<std::shared_ptr<sys::TextField>>& textFields) {
    // The vector's order is the order of focus. Null entries are skipped in this search, and if no
    // field has focus the call does nothing.
    const auto active = std::find_if(textFields.begin(), textFields.end(), [](const auto& field) {
        return field && field->isFirstResponder();
    });
    if (active == textFields.end()) return;
    if (std::next(active) == textFields.end()) {
        (*active)->resignFirstResponder();
    } else if (const auto& next = *std::next(active)) {
        // With fields A, B and C, return in A moves focus to B, and return in C closes the
        // keyboard. If the next entry is null, focus stays where it is.
        next->becomeFirstResponder();
    }
}
