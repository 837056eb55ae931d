#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/TNModelItem.h"

// One man's summons as a goddess sees it: in her call list with its outcome, and in the grab
// screen's banner of current summons. Filled by key from one object of the service.
class GodGrabModel : public TNModelItem {
public:
    // The outcome of the summons for this goddess.
    enum Status : std::int64_t { Grabbing = 0, Lost = 1, Won = 2 };

    const std::string& uid() const { return uid_; }
    const std::string& avatar() const { return avatar_; }
    const std::string& nickname() const { return nickname_; }
    // Whether the summons came with a nickname (a text or a number) at all.
    bool hasNickname() const { return hasNickname_; }
    const std::string& time() const { return time_; }
    const std::string& format_time() const { return format_time_; }
    // The wanted clothing of a summons by label.
    const std::string& word() const { return word_; }
    // Whether the summons came with a word (a text or a number) at all.
    bool hasWord() const { return hasWord_; }
    // The voice request's URL of a summons by voice, and its length in seconds.
    const std::string& voice() const { return voice_; }
    const std::string& timespan() const { return timespan_; }
    // How many goddesses take part in grabbing it.
    const std::string& num() const { return num_; }
    std::int64_t status() const { return status_; }
    void setStatus(std::int64_t status) { status_ = status; }
    // While its voice request plays in a row.
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing) { isPlaying_ = playing; }
    bool isGrabing() const { return isGrabing_; }
    void setIsGrabing(bool grabbing) { isGrabing_ = grabbing; }

    // "uid", "avatar", "nickname", "time", "format_time", "word", "voice", "timespan", "num".
    void setValueForKey(const sys::Value& value, std::string_view key) override;
    // "state": "2" grabbing, "3" lost, "1" won; any other value leaves the status. Every other
    // key is ignored.
    void setValueForUndefinedKey(const sys::Value& value, std::string_view key) override;

private:
    std::string uid_;
    std::string avatar_;
    std::string nickname_;
    std::string time_;
    std::string format_time_;
    std::string word_;
    std::string voice_;
    std::string timespan_;
    std::string num_;
    std::int64_t status_ = Grabbing;
    bool hasNickname_ = false;
    bool hasWord_ = false;
    bool isPlaying_ = false;
    bool isGrabing_ = false;
};
