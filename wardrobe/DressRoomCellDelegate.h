#pragma once

class DressRoomCell;

// Hears the taps of a fitting-room cell; both do nothing unless the delegate overrides them.
class DressRoomCellDelegate {
public:
    virtual ~DressRoomCellDelegate() = default;
    // The picture was tapped.
    virtual void dressRoomCellEditPhoto(DressRoomCell& cell) { (void)cell; }
    // The delete button was tapped.
    virtual void dressRoomCellDelete(DressRoomCell& cell) { (void)cell; }
};
