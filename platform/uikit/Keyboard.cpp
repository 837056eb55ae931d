/*
 * Keeps the keyboard's state (up or down, height, type) and derives the rest from it on demand:
 * frameFor turns it into a frame, and keys lays the keys out inside that frame, so no stored
 * layout can fall behind. show, hide and setHeight change the state first and then report the move
 * through post. A screen point becomes a key in keyAt, and press passes that key's effect on to
 * the Application.
 */
#include "platform/uikit/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

namespace sys {

namespace {

Size screenSize() {
    return Screen::main().bounds().size;
}

}  // namespace

Keyboard& Keyboard::sharedInstance() {
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard() {
    // The lambda looks the singleton up when it runs; it must not run inside this constructor,
    // while the static is still being initialised.
    TestReset::add([] { sharedInstance().resetForTesting(); });
}

Rect Keyboard::frameFor(bool visible, double height) const {
    const Size screen = screenSize();
    // On a screen 568 high with a height of 216, the top edge is at 352 when up and at 568 when
    // down.
    return {0, visible ? screen.height - height : screen.height, screen.width, height};
}

Rect Keyboard::frame() const {
    return frameFor(visible_, height_);
}

void Keyboard::show() {
    if (visible_) return;
    visible_ = true;
    // visible_ is already flipped, so frame() is the end position and the begin position has to be
    // asked for explicitly. Observers that query the keyboard see the new state.
    post(frameFor(false, height_), frame(), true);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    post(frameFor(true, height_), frame(), false);
}

void Keyboard::setHeight(double height) {
    if (height == height_) return;
    // Taken before height_ changes, or begin and end would be the same. Going from 216 to 252 on a
    // 568 high screen moves the top edge from 352 to 316. While down the new height is only
    // stored, and the next show uses it.
    const Rect begin = frame();
    height_ = height;
    if (visible_) post(begin, frame(), true);
}

// Posts nothing, so observers are not told that the keyboard went down.
void Keyboard::resetForTesting() {
    visible_ = false;
    height_ = kHeight;
    type_ = KeyboardType::Default;
}

void Keyboard::post(Rect begin, Rect end, bool visible) {
    const Value info = Value::dictionary({
        {kKeyboardFrameBeginUserInfoKey, rectValue(begin)},
        {kKeyboardFrameEndUserInfoKey, rectValue(end)},
        {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
        {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve},
    });
    auto& center = NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(visible ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr,
                info);
}

// Checks characters only, not the form of a number: "1..2" passes for the decimal pad. Empty text
// passes for every type, since there is no character to refuse.
bool Keyboard::canType(KeyboardType type, std::string_view text) {
    const auto allowed = [&](std::string_view characters) {
        return text.find_first_not_of(characters) == std::string_view::npos;
    };
    switch (type) {
        case KeyboardType::NumberPad:
            return allowed("0123456789");
        case KeyboardType::DecimalPad:
            return allowed("0123456789.");
        default:
            return true;
    }
}

std::vector<Keyboard::Key> Keyboard::keys() const {
    if (!visible_) return {};
    const bool pad = type_ == KeyboardType::NumberPad || type_ == KeyboardType::DecimalPad;
    return pad ? padKeys() : letterKeys();
}

std::vector<Keyboard::Key> Keyboard::padKeys() const {
    // Four rows of three keys that fill the panel, a hairline apart.
    constexpr double kGap = 1;
    const Rect panel = frame();
    // Two gaps lie between three columns; five lie above, between and below four rows. A 320 by
    // 216 panel gives keys 106 wide and 52.75 high.
    const double keyWidth = (panel.width() - 2 * kGap) / 3;
    const double keyHeight = (panel.height() - 5 * kGap) / 4;
    const auto at = [&](int row, int column) {
        return Rect{panel.x() + column * (keyWidth + kGap),
                    panel.y() + kGap + row * (keyHeight + kGap), keyWidth, keyHeight};
    };
    std::vector<Key> out;
    for (int digit = 1; digit <= 9; ++digit) {
        // Digit 5 gives row 1, column 1, the middle of the pad.
        out.push_back(
            {at((digit - 1) / 3, (digit - 1) % 3), Key::Kind::Character, std::to_string(digit)});
    }
    // On the number pad this place stays empty, and a touch there finds no key.
    if (type_ == KeyboardType::DecimalPad) out.push_back({at(3, 0), Key::Kind::Character, "."});
    out.push_back({at(3, 1), Key::Kind::Character, "0"});
    out.push_back({at(3, 2), Key::Kind::Delete, {}});
    return out;
}

std::vector<Keyboard::Key> Keyboard::letterKeys() const {
    constexpr double kKeyHeight = 38, kGap = 6, kRowPitch = kKeyHeight + 16, kTop = 10;
    const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const Rect panel = frame();
    // Ten keys have eleven gaps, counting both edges: (320 - 66) / 10 = 25.4. Unlike the pads'
    // keys, these keep their height when the panel grows.
    const double keyWidth = (panel.width() - kGap * 11) / 10;
    const double lastRowY = panel.y() + kTop + 3 * kRowPitch;
    std::vector<Key> out;
    for (int row = 0; row < 3; ++row) {
        const std::string letters = rows[row];
        const auto count = static_cast<double>(letters.size());
        const double rowWidth = count * keyWidth + (count - 1) * kGap;
        // Centres the shorter rows: nine keys take 276.6 of 320, so the second row starts at 21.7.
        double x = panel.x() + (panel.width() - rowWidth) / 2;
        const double y = panel.y() + kTop + row * kRowPitch;
        for (const char letter : letters) {
            out.push_back({{x, y, keyWidth, kKeyHeight}, Key::Kind::Character, {letter}});
            x += keyWidth + kGap;
        }
    }
    const double deleteWidth = keyWidth * 1.5;
    // Shares the third letter row, which is short enough to leave room at the right edge.
    out.push_back({{panel.maxX() - kGap - deleteWidth, panel.y() + kTop + 2 * kRowPitch,
                    deleteWidth, kKeyHeight},
                   Key::Kind::Delete,
                   {}});
    const double spaceWidth = panel.width() / 2;
    out.push_back({{panel.midX() - spaceWidth / 2, lastRowY, spaceWidth, kKeyHeight},
                   Key::Kind::Character,
                   " "});
    const double returnWidth = keyWidth * 2.5;
    out.push_back({{panel.maxX() - kGap - returnWidth, lastRowY, returnWidth, kKeyHeight},
                   Key::Kind::Return,
                   {}});
    return out;
}

// Lays the keys out afresh for each call; a point in a gap, or any point while the keyboard is
// down, gives nullopt.
std::optional<Keyboard::Key> Keyboard::keyAt(Point screenPoint) const {
    for (const Key& key : keys()) {
        if (key.frame.contains(screenPoint)) return key;
    }
    return std::nullopt;
}

void Keyboard::press(const Key& key) {
    Application& app = Application::shared();
    switch (key.kind) {
        case Key::Kind::Character:
            app.insertText(key.text);
            break;
        case Key::Kind::Delete:
            app.deleteBackward();
            break;
        case Key::Kind::Return:
            app.insertText("\n");
            break;
    }
}

Value Keyboard::rectValue(Rect r) {
    return Value::dictionary(
        {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

// Reads the names that rectValue writes, so the two must change together.
Rect Keyboard::rectFromValue(const Value& v) {
    return {v["x"].asDouble(), v["y"].asDouble(), v["width"].asDouble(), v["height"].asDouble()};
}

}  // namespace sys
