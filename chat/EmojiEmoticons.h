/*
 * Gives emoji as UTF-8 strings in two separate ways. The named methods each pass one fixed code
 * point to character(), while allEmoticons() copies the rows of the ConvertToCommonEmoticonsHelper
 * table and swaps two of them. Adding a named method therefore does not add a face to the panel,
 * and changing the table does not affect the named methods. Nothing is cached or shared between
 * calls, so callers may change the strings they get.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The emoji of the chat's emoticon panel, and the faces of the Unicode Emoticons block by name.
class EmojiEmoticons {
public:
    // There is no state to hold, so the class cannot be instantiated and is used through its
    // static methods.
    EmojiEmoticons() = delete;

    // The 35 emoticons in the panel's order: a new list on every call.
    static std::vector<std::string> allEmoticons();

    // These bodies may call character() although it is declared further down, because member
    // function bodies are compiled as if the class were complete. Each result is one code point in
    // four bytes: U+1F600 becomes F0 9F 98 80.
    static std::string grinningFace() { return character(0x1F600); }
    static std::string grinningFaceWithSmilingEyes() { return character(0x1F601); }
    static std::string faceWithTearsOfJoy() { return character(0x1F602); }
    static std::string smilingFaceWithOpenMouth() { return character(0x1F603); }
    static std::string smilingFaceWithOpenMouthAndSmilingEyes() { return character(0x1F604); }
    // Three names share the cold sweat and are easy to mix up: this smiling face is U+1F605,
    // faceWithColdSweat() is U+1F613 with no open mouth in its name, and
    // faceWithOpenMouthAndColdSweat() is U+1F630 and does not smile.
    static std::string smilingFaceWithOpenMouthAndColdSweat() { return character(0x1F605); }
    static std::string smilingFaceWithOpenMouthAndTightlyClosedEyes() { return character(0x1F606); }
    static std::string smilingFaceWithHalo() { return character(0x1F607); }
    static std::string smilingFaceWithHorns() { return character(0x1F608); }
    static std::string winkingFace() { return character(0x1F609); }
    static std::string smilingFaceWithSmilingEyes() { return character(0x1F60A); }
    static std::string faceSavouringDeliciousFood() { return character(0x1F60B); }
    static std::string relievedFace() { return character(0x1F60C); }
    static std::string smilingFaceWithHeartShapedEyes() { return character(0x1F60D); }
    static std::string smilingFaceWithSunglasses() { return character(0x1F60E); }
    static std::string smirkingFace() { return character(0x1F60F); }
    static std::string neutralFace() { return character(0x1F610); }
    static std::string expressionlessFace() { return character(0x1F611); }
    static std::string unamusedFace() { return character(0x1F612); }
    static std::string faceWithColdSweat() { return character(0x1F613); }
    static std::string pensiveFace() { return character(0x1F614); }
    static std::string confusedFace() { return character(0x1F615); }
    static std::string confoundedFace() { return character(0x1F616); }
    // The four kissing faces run from U+1F617 to U+1F61A. The second breaks the naming pattern as
    // faceThrowingAKiss(), so a search for "kissing" misses it.
    static std::string kissingFace() { return character(0x1F617); }
    static std::string faceThrowingAKiss() { return character(0x1F618); }
    static std::string kissingFaceWithSmilingEyes() { return character(0x1F619); }
    static std::string kissingFaceWithClosedEyes() { return character(0x1F61A); }
    static std::string faceWithStuckOutTongue() { return character(0x1F61B); }
    static std::string faceWithStuckOutTongueAndWinkingEye() { return character(0x1F61C); }
    static std::string faceWithStuckOutTongueAndTightlyClosedEyes() { return character(0x1F61D); }
    static std::string disappointedFace() { return character(0x1F61E); }
    static std::string worriedFace() { return character(0x1F61F); }
    // U+1F620 and U+1F621 are neighbours with similar looks but are different characters, so
    // comparing their strings never matches.
    static std::string angryFace() { return character(0x1F620); }
    static std::string poutingFace() { return character(0x1F621); }
    static std::string cryingFace() { return character(0x1F622); }
    static std::string perseveringFace() { return character(0x1F623); }
    static std::string faceWithLookOfTriumph() { return character(0x1F624); }
    static std::string disappointedButRelievedFace() { return character(0x1F625); }
    static std::string frowningFaceWithOpenMouth() { return character(0x1F626); }
    static std::string anguishedFace() { return character(0x1F627); }
    static std::string fearfulFace() { return character(0x1F628); }
    static std::string wearyFace() { return character(0x1F629); }
    static std::string sleepyFace() { return character(0x1F62A); }
    static std::string tiredFace() { return character(0x1F62B); }
    static std::string grimacingFace() { return character(0x1F62C); }
    static std::string loudlyCryingFace() { return character(0x1F62D); }
    // Not to be confused with smilingFaceWithOpenMouth(), which is U+1F603.
    static std::string faceWithOpenMouth() { return character(0x1F62E); }
    static std::string hushedFace() { return character(0x1F62F); }
    static std::string faceWithOpenMouthAndColdSweat() { return character(0x1F630); }
    static std::string faceScreamingInFear() { return character(0x1F631); }
    static std::string astonishedFace() { return character(0x1F632); }
    static std::string flushedFace() { return character(0x1F633); }
    static std::string sleepingFace() { return character(0x1F634); }
    static std::string dizzyFace() { return character(0x1F635); }
    static std::string faceWithoutMouth() { return character(0x1F636); }
    static std::string faceWithMedicalMask() { return character(0x1F637); }
    // The cat faces start here and end with U+1F640. They are separate code points, not variants
    // of the human faces, so no arithmetic on the earlier values leads to them.
    static std::string grinningCatFaceWithSmilingEyes() { return character(0x1F638); }
    static std::string catFaceWithTearsOfJoy() { return character(0x1F639); }
    static std::string smilingCatFaceWithOpenMouth() { return character(0x1F63A); }
    static std::string smilingCatFaceWithHeartShapedEyes() { return character(0x1F63B); }
    static std::string catFaceWithWrySmile() { return character(0x1F63C); }
    static std::string kissingCatFaceWithClosedEyes() { return character(0x1F63D); }
    static std::string poutingCatFace() { return character(0x1F63E); }
    static std::string cryingCatFace() { return character(0x1F63F); }
    // The third byte changes here, because the last byte carries only six bits: U+1F63F is F0 9F
    // 98 BF, and U+1F640 is F0 9F 99 80. Code that matches these faces by a three-byte prefix has
    // to accept both 98 and 99.
    static std::string wearyCatFace() { return character(0x1F640); }
    // The code points jump from U+1F640 to U+1F645, so a value cannot be worked out from a
    // method's position in this list.
    static std::string faceWithNoGoodGesture() { return character(0x1F645); }
    static std::string faceWithOkGesture() { return character(0x1F646); }
    static std::string personBowingDeeply() { return character(0x1F647); }
    static std::string seeNoEvilMonkey() { return character(0x1F648); }
    static std::string hearNoEvilMonkey() { return character(0x1F649); }
    static std::string speakNoEvilMonkey() { return character(0x1F64A); }
    // This gesture and those after it come without a skin tone. A caller can append a modifier
    // such as U+1F3FD, which makes eight bytes that Emoji::lastCharacterLength() still counts as
    // one character.
    static std::string happyPersonRaisingOneHand() { return character(0x1F64B); }
    static std::string personRaisingBothHandsInCelebration() { return character(0x1F64C); }
    static std::string personFrowning() { return character(0x1F64D); }
    static std::string personWithPoutingFace() { return character(0x1F64E); }
    static std::string personWithFoldedHands() { return character(0x1F64F); }

private:
    // The UTF-8 text of one code point.
    static std::string character(char32_t codePoint);
};
