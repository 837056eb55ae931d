/*
 * Plays another user's phone by running a separate command-line program as a child process and
 * judging it by its output and exit status. Each action first gets a sign-in code in a run of its
 * own, then passes that code to the run that signs in and sends. Text and red packets finish
 * within one call, while a voice clip spans two: `uploadAClip` leaves its process waiting in
 * `holding_`, and `sendTheClip` later lets it go on.
 */
#include "journeys/SecondPhone.h"

#include <gtest/gtest.h>

#include <utility>

namespace journeys {

SecondPhone::~SecondPhone() = default;

bool SecondPhone::sendRedPacket(const std::string& mobile, const std::string& uid,
                                const std::string& nickname, const std::string& orderID,
                                const std::string& message) {
    const auto code = codeFor(mobile);
    return code && run({"--mobile", mobile, "--code", *code, "--red-packet-to", uid, "--nickname",
                        nickname, "--order", orderID, "--message", message},
                       "\"sent\"");
}

bool SecondPhone::sendText(const std::string& mobile, const std::string& uid,
                           const std::string& nickname, const std::string& text) {
    const auto code = codeFor(mobile);
    return code && run({"--mobile", mobile, "--code", *code, "--text-to", uid, "--nickname",
                        nickname, "--message", text},
                       "\"sent\"");
}

bool SecondPhone::uploadAClip(const std::string& mobile, const std::string& uid,
                              const std::string& nickname, int seconds) {
    const auto code = codeFor(mobile);
    if (!code) return false;
    // Input stays open so the process can pause between uploading and sending; closing it is the
    // signal `sendTheClip` gives.
    holding_ = std::make_unique<testing::ChildProcess>(
        command({"--mobile", mobile, "--code", *code, "--voice-to", uid, "--nickname", nickname,
                 "--seconds", std::to_string(seconds)}),
        /*keepInput=*/true);
    if (hears(*holding_, "\"uploaded\"")) return true;
    // Closed before the wait in `ended`, so a process still reading its input meets the end of it
    // instead of holding the wait up.
    holding_->closeInput();
    ended(*holding_, "\"uploaded\"");
    return false;
}

bool SecondPhone::sendTheClip() {
    if (!holding_) {
        ADD_FAILURE() << "no clip was uploaded";
        return false;
    }
    holding_->closeInput();
    const bool sent = hears(*holding_, "\"sent\"") && ended(*holding_, "\"sent\"");
    holding_.reset();
    return sent;
}

std::optional<std::string> SecondPhone::codeFor(const std::string& mobile) {
    if (!run({"--mobile", mobile, "--ask-code"}, "\"asked\"")) return std::nullopt;
    std::optional<std::string> code;
    // The request's run ending doesn't mean the service has the code yet, so this polls, keeping
    // the value found in `code`.
    if (!person_.waitUntil([&] { return (code = services_.signInCode(mobile)).has_value(); })) {
        ADD_FAILURE() << "the service sent no code for " << mobile;
        return std::nullopt;
    }
    return code;
}

std::vector<std::string> SecondPhone::command(const std::vector<std::string>& args) const {
    std::vector<std::string> line{"env"};
    const std::pair<const char*, std::string> settings[] = {
        {"DRAPOLIX_API_HOST", services_.baseUrl()},
        {"DRAPOLIX_IM_FILE_HOST", services_.baseUrl()},
        {"DRAPOLIX_IM_TRANSPORT", "xmpp"},
        {"DRAPOLIX_IM_HOST", "127.0.0.1"},
        {"DRAPOLIX_IM_PORT", std::to_string(services_.imPort())},
        {"DRAPOLIX_IM_DOMAIN", services_.imDomain()}};
    // `env` takes its assignments ahead of the program's name, so port 5222 would become
    // `DRAPOLIX_IM_PORT=5222` here; the settings reach the child alone, not the test's own
    // environment.
    for (const auto& [name, value] : settings) line.push_back(std::string(name) + "=" + value);
    line.push_back(DRAPOLIX_SECOND_PHONE);
    line.insert(line.end(), {"--home", home_.string()});
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

// A reported error ends the wait early, but only `said` in the output counts as success.
bool SecondPhone::hears(testing::ChildProcess& phone, const std::string& said) {
    const bool answered = person_.waitUntil([&] {
        return phone.output().find(said) != std::string::npos ||
               phone.output().find("\"error\"") != std::string::npos;
    });
    const bool heard = answered && phone.output().find(said) != std::string::npos;
    EXPECT_TRUE(heard) << "the other phone: " << phone.output();
    return heard;
}

bool SecondPhone::ended(testing::ChildProcess& phone, const std::string& said) {
    const int status = phone.wait();
    EXPECT_EQ(status, 0) << "the other phone: " << phone.output();
    return status == 0 && phone.output().find(said) != std::string::npos;
}

bool SecondPhone::run(const std::vector<std::string>& args, const std::string& said) {
    testing::ChildProcess phone(command(args));
    const bool heard = hears(phone, said);
    // `ended` stands first so that the process is waited for even when `heard` is false.
    return ended(phone, said) && heard;
}

}  // namespace journeys
