#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"

namespace sys {
struct Notification;
class Object;
class View;
class ImageView;
class Label;
class TextField;
class Button;
class Control;
class ScrollView;
class ViewController;
class NavigationController;
}  // namespace sys

// The app-wide conventions every screen and model leans on. Stateless: static functions only.
class GlobalConfig {
public:
    GlobalConfig() = delete;

    // ---- Checks and conversions of untrusted values (from replies, settings and callers).
    // A value of the wrong kind turns into an empty value, never into a failure.

    // True for a text of at least one character.
    static bool isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value);
    // True for an array with at least one element.
    static bool isKindOfNSArrayClassAndCountGreaterThanZero(const sys::Value& value);
    // True for a dictionary with at least one entry.
    static bool isKindOfNSDictionaryClassAndCountGreaterThanZero(const sys::Value& value);

    // The text when it passes the string check, otherwise "" (numbers too give "").
    static std::string convertToString(const sys::Value& value);
    // The very array when it passes the array check, otherwise a new empty array.
    static sys::ArrayPtr convertToArray(const sys::Value& value);
    // The very dictionary when it passes the dictionary check, otherwise a new empty one.
    static sys::DictionaryPtr convertToDictionary(const sys::Value& value);
    // The value when it is a number (booleans included), otherwise the boolean false.
    static sys::Value convertToNumber(const sys::Value& value);

    // ---- Settings.

    // Writes every entry into the standard user defaults, in the dictionary's order, then
    // flushes the store once so the values are on disk when this returns.
    static void saveUserDefaultWithDictionary(const sys::Dictionary& dictionary);

    // ---- Toast, alerts, text measurement, stored-setting reads and first-show flags.

    // A system alert titled `text` with an empty message and the single button "确定".
    static void alert(const std::string& text);
    // The string check; when it fails, `alertText` is shown through alert() first.
    static bool isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value,
                                                             const std::string& alertText);

    // A 220-point toast of the message on the key window for 1 s, centred and raised by
    // `offset`; shown from the main queue, so it may be called from any thread. Nothing for "".
    static void showAlertViewWithMessage(const std::string& message, double offset);
    // A pink, pulsing toast 100 points from the top for 2 s. Nothing for "".
    static void showAnimationAlertViewWithMessage(const std::string& message);
    // The size the content takes in the system font of `fontSize`, wrapped to `width`.
    static sys::Size getAdjustHeightOfContent(std::string_view content, double width,
                                              double fontSize);

    // The stored text under the key; "" when absent, empty or not a text.
    static std::string getObjectWithKey(std::string_view key);
    // True the first time on this installation for the screen class (flag "intro<class>");
    // every call also marks "intro<class>uid<current user id>".
    static bool isFirshShowIntroViewOfClass(const std::string& className);

    // ---- Device and version information.

    // The operating system's version text ("8.1.2").
    static std::string systemVersion();
    // The app's short version (setting "app_version", "1.0.0" when unset).
    static std::string appVersion();
    // The build number (setting "app_build") read as a number; text not starting with one
    // gives 0.
    static double appBulidVersion();
    // The app's identifier (setting "bundle_identifier").
    static std::string bundleIdentifier();
    // The device's model text ("iPhone", "iPod touch", "iPad").
    static std::string deviceType();
    static bool isIPodTouch();
    static bool isIpad();
    // Whether the system's major version is 7 or later.
    static bool versionIsIOS7();
    // The hardware's marketing name ("iPhone6(A1549/A1586)"); unknown hardware gives its
    // machine string.
    static std::string currentDeviceModel();

    // ---- Hand-offs to other applications. A text that makes no valid URL opens nothing.

    // Refused with an alert on a device that cannot call.
    static void makeCall(const std::string& phoneNumber);
    static void sendSms(const std::string& phoneNumber);
    static void sendEmail(const std::string& address, const std::string& cc,
                          const std::string& subject, const std::string& body);
    static void openUrl(const std::string& url);
    // Replaces the general pasteboard's content.
    static void paste(const std::string& text);

    // ---- Dates, in the device's locale and time zone. No format: "yyyy.MM.dd HH:mm:ss"
    // ("yyyy-MM-dd HH:mm:ss" for parsing).

    // The instant `timestamp` (a text or number of seconds since 1970, read as a 32-bit
    // integer) formatted.
    static std::string dateFormater(const sys::Value& timestamp,
                                    const std::optional<std::string>& format = std::nullopt);
    static std::string date(sys::Date date,
                            const std::optional<std::string>& format = std::nullopt);
    // Seconds since 1970 of the text; 0 when it does not parse.
    static double datetoTimeStamp(std::string_view text,
                                  const std::optional<std::string>& format = std::nullopt);
    // -1, 0 or 1 as the instant `timestamp` (seconds since 1970) is before, at or after now.
    static int dateCompareWithCurrentDate(const sys::Value& timestamp);

    // ---- Validation patterns (the whole text must match).

    // An http or https address without white space.
    static bool isValidateUrl(const sys::Value& text);
    static bool isValidateEmail(std::string_view text);
    // A mainland mobile number with an optional prefix 0, 86 or 17951.
    static bool isValidateMobile(std::string_view text);
    // A letter followed by five letters, digits or underscores.
    static bool isValidateCarNo(std::string_view text);

    // ---- View factories.

    // A plain view with a clear background.
    static std::shared_ptr<sys::View> createViewWithFrame(sys::Rect frame);
    // An image view showing the named bundle image.
    static std::shared_ptr<sys::ImageView> createImageViewWithFrame(sys::Rect frame,
                                                                    std::string_view imageName);
    // A one-line centred label in the system font of `fontSize` on a clear background.
    static std::shared_ptr<sys::Label> createLabelWithFrame(sys::Rect frame, std::string text,
                                                            double fontSize, sys::Color textColor);
    // A rounded-rectangle text field.
    static std::shared_ptr<sys::TextField> createTextFieldWithFrame(sys::Rect frame,
                                                                    std::string placeholder);
    // A custom button: the named image as background (normal and highlighted), a black
    // 14-point title, `action` on touch-up-inside for as long as `target` lives.
    static std::shared_ptr<sys::Button> createButtonWithFrame(
        sys::Rect frame, std::string_view imageName, std::string title,
        std::weak_ptr<const void> target, std::function<void(sys::Control&)> action);
    // Pads a text field with a blank 5-point left view; other views are left alone.
    static void textFieldAddLeftView(const std::shared_ptr<sys::View>& view);
    // Pads a text field with a blank view of `width` on the left or right.
    static void textField(const std::shared_ptr<sys::View>& view, bool left, double width);

    // ---- Screens, files and other utilities.

    // A new object of the class registered under `className`; none for "" or an unknown name.
    static std::shared_ptr<sys::Object> viewController(std::string_view className);
    // Pushes `viewController` (or pops the top screen) under a layer transition. Type: 1 push,
    // 2 move-in, 3 fade, 4 reveal; subtype: 1 from the left, 2 right, 3 top, 4 bottom;
    // duration 0 means 1 s.
    static void push(bool push, const std::shared_ptr<sys::ViewController>& viewController,
                     const std::shared_ptr<sys::NavigationController>& navigationController,
                     std::int64_t animationType, std::int64_t subType, double duration);
    // The upper-case MD5 of the date text followed by the user id: a voice recording's file
    // name. None for an empty date text.
    static std::optional<std::string> recordFileNameWithDate(std::string_view date,
                                                             std::string_view uid);
    // The file name under the Documents directory.
    static std::string getDocumentPath(std::string_view fileName);
    // The image stretched into a new transparent bitmap of `size` (scale 1).
    static sys::ImagePtr imageWithImageSimple(const sys::Image& image, sys::Size size);
    // Insets the scroll view's content by the keyboard's height at the bottom (0.5 s).
    static void keyBoardDidShow(const sys::Notification& notification, sys::ScrollView& scrollView);
    // Takes the keyboard inset away again (0.5 s).
    static void keyBoardDidDisapper(const sys::Notification& notification,
                                    sys::ScrollView& scrollView);
    // The return key of a form: focus moves to the next field; the last one ends editing.
    static void textFieldReturnKeyWithArray(
        const std::vector<std::shared_ptr<sys::TextField>>& textFields);
};
