#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {

// Events a control reports to its targets; combine them with | when adding a target.
enum class ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0FFFu,
    AllEditingEvents = 0xF0000u,
    AllEvents = 0xFFFFFFFFu,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool intersects(ControlEvent a, ControlEvent b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// The state a control's look depends on; per-state looks fall back to Normal.
enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};

constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events and reports them to targets.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    // An action bound to an owner is skipped (and dropped) once the owner is gone.
    void addTarget(std::weak_ptr<const void> owner, ControlEvent events, Action action);
    void addAction(ControlEvent events, Action action);
    // Removes the owner's actions for `events`.
    void removeTarget(const void* owner, ControlEvent events = ControlEvent::AllEvents);
    void removeAllTargets() { targets_.clear(); }
    bool hasActions(ControlEvent event) const;
    // Runs the actions registered for `event`, in the order they were added.
    void sendActions(ControlEvent event);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ControlState state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { hAlign_ = a; }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) { vAlign_ = a; }

    // A control takes the touches that land on it (a disabled one passes them on).
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

    // A control's own action wins over a recogniser on a superview that would read the same
    // gesture (a single tap on a button, a horizontal pan on a slider).
    virtual bool takesPrecedenceOver(const GestureRecognizer& recognizer) const {
        (void)recognizer;
        return false;
    }

protected:
    // Tracking hooks: location in this view's coordinates. Returning false from begin or
    // continue stops tracking.
    virtual bool beginTracking(Point location) {
        (void)location;
        return true;
    }
    virtual bool continueTracking(Point location) {
        (void)location;
        return true;
    }
    virtual void endTracking(Point location) { (void)location; }
    virtual void cancelTracking() {}
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() {}
    // What takesPrecedenceOver() looks for in a recogniser on another view: a one-finger
    // single tap; a pan.
    bool isSingleTapElsewhere(const GestureRecognizer& recognizer) const;
    bool isPanElsewhere(const GestureRecognizer& recognizer) const;
    // Whether a dragged finger still counts as inside (some slop around the bounds).
    bool isNearby(Point location) const;
    std::string describeExtra() const override;

    // Per-state looks, keyed by the ControlState bits: the value for `state`, else the
    // Normal one.
    template <typename T>
    static std::optional<T> valueForState(const std::map<unsigned, T>& table, ControlState state) {
        if (auto it = table.find(static_cast<unsigned>(state)); it != table.end())
            return it->second;
        if (auto it = table.find(static_cast<unsigned>(ControlState::Normal)); it != table.end())
            return it->second;
        return std::nullopt;
    }
    // Sets the value for `state`; none (or a null pointer) clears it.
    template <typename T>
    static void setValueForState(std::map<unsigned, T>& table, ControlState state,
                                 std::optional<T> value) {
        if (value)
            table[static_cast<unsigned>(state)] = std::move(*value);
        else
            table.erase(static_cast<unsigned>(state));
    }
    template <typename T>
    static void setValueForState(std::map<unsigned, std::shared_ptr<T>>& table, ControlState state,
                                 std::shared_ptr<T> value) {
        setValueForState(table, state, value ? std::optional(std::move(value)) : std::nullopt);
    }

private:
    struct Target {
        bool bound;
        std::weak_ptr<const void> owner;
        ControlEvent events;
        Action action;
    };

    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
};

}  // namespace sys
