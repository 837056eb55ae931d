#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"

// The round hold-to-record button: with the microphone allowed, a press shows expanding rings
// and reports 0, a release inside 1, a release outside or a cancelled touch 2. Without it each
// of those shows the refusal alert and reports nothing.
class QYRecordButton : public sys::View {
public:
    using RecordBlock = std::function<void(std::int64_t code)>;

    static constexpr double kSide = 72;

    QYRecordButton(sys::Rect frame, RecordBlock block);

    const std::shared_ptr<sys::Button>& recordButton() const { return recordButton_; }
    const RecordBlock& block() const { return block_; }
    void setBlock(RecordBlock block) { block_ = std::move(block); }
    // The layer over the button that carries the rings.
    const std::shared_ptr<sys::View>& buttonLayer() const { return buttonLayer_; }

    void recodeButtonTouchDown();
    void recodeButtonTouchUp();
    void recodeButtonTouchCancle();
    void waterWaveStart();
    void waterWaveEnd();

private:
    void initalizeView();
    // Asks for the microphone; when granted, runs `granted` on the main thread.
    void whenAllowed(void (QYRecordButton::*granted)());
    void pressed();
    void released();
    void cancelled();

    std::shared_ptr<sys::Button> recordButton_;
    std::shared_ptr<sys::View> buttonLayer_;
    RecordBlock block_;
};
