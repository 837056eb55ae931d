#pragma once

class FastReplyListCell;

// Hears the delete and edit buttons of a row of the fast-reply manager.
class FastReplyListCellDelegate {
public:
    virtual ~FastReplyListCellDelegate() = default;
    virtual void fastReplyCellDel(FastReplyListCell& cell) = 0;
    virtual void fastReplyCellEdit(FastReplyListCell& cell) = 0;
};
