#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Object.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/Touch.h"

namespace sys {

class BitmapContext;
class View;
class Window;
class ViewController;
class GestureRecognizer;
class LayerAnimation;

using ViewPtr = std::shared_ptr<View>;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right
};

// What a view's layer carries beyond the view itself.
struct LayerStyle {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    Color shadowColor = Color::black();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    Point anchorPoint{0.5, 0.5};
    ImagePtr contents;
};

// A rectangle on screen with subviews. Headless: it keeps everything a renderer would need.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    ~View() override;

    // Geometry. The frame is in the superview's coordinates; with a transform other than the
    // identity it is the bounding box of the transformed bounds. The centre is where the
    // layer's anchor point sits in the superview (the middle of the frame for the default
    // anchor). Setting the frame of a transformed view only moves it.
    Rect frame() const;
    virtual void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    void setBounds(Rect bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(AffineTransform t);

    // Hierarchy.
    // Null while the superview is still being constructed (its subviews already know it).
    std::shared_ptr<View> superview() const;
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(ViewPtr view);
    void insertSubview(ViewPtr view, std::size_t index);
    void insertSubviewAbove(ViewPtr view, const View* sibling);
    void insertSubviewBelow(ViewPtr view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // The window at the top of the chain of superviews, if any.
    std::shared_ptr<Window> window() const;

    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View& subview) { (void)subview; }
    virtual void willRemoveSubview(View& subview) { (void)subview; }

    // Look.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    // What is drawn behind the view while no background colour is set: nothing, unless a kind
    // of view is filled by default.
    virtual std::optional<Color> defaultBackgroundColor() const { return std::nullopt; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    LayerStyle& layer() { return layer_; }
    const LayerStyle& layer() const { return layer_; }

    // Custom drawing. A view that draws itself overrides drawRect: the renderer calls it with
    // `context` placed in the view's bounds coordinates and clipped to the bounds, after the
    // background and before the subviews; `rect` is the part to draw. It may be called at any
    // redraw; setNeedsDisplay() makes sure the view is drawn again after its own state changed.
    virtual void drawRect(BitmapContext& context, Rect rect) const { (void)context, (void)rect; }
    void setNeedsDisplay() { ++displayGeneration_; }
    // Counts setNeedsDisplay() calls: a renderer redraws the view when it changed.
    std::uint64_t displayGeneration() const { return displayGeneration_; }

    // Layer animations (see Animation for view animations and presentation values). A key in
    // use is taken over: the old animation is removed. Several animations may share the empty
    // key. Removing an animation before it ends tells its delegate finished=false on the run
    // loop.
    struct RunningAnimation {
        std::string key;
        std::shared_ptr<LayerAnimation> animation;
        double beginTime;  // in the layer's local time (see localTime)
        bool stopped;      // ended, and kept because it is not removed on completion
        std::uint64_t id;
        std::uint64_t startTask;  // run-loop tasks of its start and end
        std::uint64_t stopTask;
    };
    void addAnimation(std::shared_ptr<LayerAnimation> animation, std::string key = {});
    std::shared_ptr<LayerAnimation> animationForKey(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    const std::vector<RunningAnimation>& layerAnimations() const { return animations_; }

    // The layer's clock. Its local time runs from its superview's local time (the run loop's
    // clock at the top) as (parent time - beginTime) * speed + timeOffset; the layer's
    // animations, and those of its subviews, run on it (moved under another superview, on that
    // one's). Speed 0 freezes them where they are.
    double speed() const { return timing_.speed; }
    void setSpeed(double speed);
    double timeOffset() const { return timing_.timeOffset; }
    void setTimeOffset(double offset);
    double beginTime() const { return timing_.beginTime; }
    void setBeginTime(double time);
    // A time on the run loop's clock (Animation::currentMediaTime()) in this layer's time.
    double localTime(double globalTime) const;
    // When the run loop's clock reaches `localTime` of this layer; infinity while a layer on
    // the way is frozen.
    double globalTime(double localTime) const;
    // True when this layer's time stands still (its speed or an ancestor's is 0).
    bool isTimeFrozen() const;

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    ViewPtr viewWithTag(std::int64_t tag);
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    // Layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual Size sizeThatFits(Size size) const {
        (void)size;
        return bounds_.size;
    }
    void sizeToFit();

    // Coordinates between views (either may be null for window coordinates).
    Point convertPoint(Point p, const View* to) const;
    Rect convertRect(Rect r, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectFrom(Rect r, const View* from) const;

    // Touches.
    virtual bool pointInside(Point p) const;
    // The deepest visible, interactive view under `p` (in this view's coordinates).
    virtual ViewPtr hitTest(Point p);
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

    // Makes the first responder resign when it is this view or inside it; with `force` its
    // delegate is not asked. True when no first responder remains inside.
    bool endEditing(bool force);

    // A screen's root view answers its controller as next responder.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<ViewController> controller) {
        viewController_ = std::move(controller);
    }
    std::shared_ptr<Responder> nextResponder() const override;

    // The text the view shows, for finding views in tests and dumping the tree ("" for none).
    virtual std::string displayText() const { return {}; }
    // Whether the view and all its superviews are visible (not hidden, alpha > 0).
    bool isVisibleInHierarchy() const;

    // Finding views (depth first, this view included).
    ViewPtr findByIdentifier(std::string_view identifier);
    ViewPtr findByText(std::string_view text);
    template <typename T>
    std::vector<std::shared_ptr<T>> findAll() {
        std::vector<std::shared_ptr<T>> out;
        visit([&](const ViewPtr& v) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(std::move(t));
        });
        return out;
    }
    template <typename T>
    std::shared_ptr<T> findFirst() {
        auto all = findAll<T>();
        return all.empty() ? nullptr : all.front();
    }
    void visit(const std::function<void(const ViewPtr&)>& fn);

    // One line per view: class, frame, text; indented by depth.
    std::string dumpTree(int indent = 0) const;

protected:
    // Extra words for dumpTree ("hidden", texts of controls).
    virtual std::string describeExtra() const { return {}; }

private:
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    void boundsSizeChanged(Size oldSize);
    // Moves this view under `newSuperview` (null: out of the tree); `relink` edits the subview
    // lists between the will- and did- callbacks.
    void moveToSuperview(View* newSuperview, const std::function<void()>& relink);
    void attachSubview(ViewPtr view, std::size_t index);
    std::size_t indexOfSubview(const View* view) const;
    // Between this view's bounds coordinates and its superview's.
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    // The offset of the anchor point from the bounds origin.
    Point anchorOffset() const;
    void scheduleLayoutPass();
    void willChangeAnimatableProperty();
    // Moves the pending starts and ends of this layer's animations, and its subviews', to
    // when their clocks now reach them.
    void rescheduleAnimations();
    // Posts the animation's start (unless it has started) and its end on the run loop.
    void scheduleAnimation(RunningAnimation& running);
    // A start that waits for a frozen clock to run again.
    static constexpr std::uint64_t kStartPending = std::numeric_limits<std::uint64_t>::max();
    void animationDidStart(std::uint64_t id);
    void animationDidEnd(std::uint64_t id);
    // Takes the animation off this view and cancels its pending start and end.
    RunningAnimation detachAnimation(std::size_t index);
    // Detaches it and, unless it had already ended, tells it finished=false on the run loop.
    void cancelAnimation(std::size_t index);

    Rect bounds_{0, 0, 0, 0};
    Point center_{0, 0};
    AffineTransform transform_;
    // The superview holds this view, and clears this pointer when it goes away; a raw pointer
    // lets a view add subviews in its own constructor.
    View* superview_ = nullptr;
    std::vector<ViewPtr> subviews_;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    bool userInteractionEnabled_ = true;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    LayerStyle layer_;
    std::int64_t tag_ = 0;
    std::string accessibilityIdentifier_;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool layoutPassScheduled_ = false;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<RunningAnimation> animations_;
    struct LayerTiming {
        double beginTime = 0;
        double speed = 1;
        double timeOffset = 0;
    };
    LayerTiming timing_;
    std::uint64_t displayGeneration_ = 0;
};

}  // namespace sys
