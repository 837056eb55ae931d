/*
 * Choices for aligning text and for wrapping or cutting lines.
 */
#pragma once

namespace sys {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace sys
