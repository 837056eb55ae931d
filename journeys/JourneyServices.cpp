/*
 * Runs the demo service as a child process next to an IM server and points the app's configuration
 * at both. Starting the service means launching it, waiting for a line with its local address, and
 * keeping that address for the app and for a restart. The data folder, payment key and IM server
 * stay the same across restarts. Output of ended runs is kept, so log searches cover the whole
 * journey.
 */
#include "journeys/JourneyServices.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <random>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"

namespace journeys {
namespace {

using std::chrono::seconds;

constexpr const char* kUrlStart = "http://127.0.0.1:";

// The service sees none of the test process's own settings: only its home and those given.
std::vector<std::string> serviceCommand(const std::filesystem::path& home,
                                        const std::string& payNotifyKey,
                                        std::vector<std::string> args) {
    // The order matters to env: its -u options come first, then the NAME=value settings, then the
    // program and its arguments.
    std::vector<std::string> command{"env"};
    for (const char* name : {"DRAPOLIX_IM_TRANSPORT", "DRAPOLIX_API_HOST", "DRAPOLIX_IM_PORT"}) {
        command.insert(command.end(), {"-u", name});
    }
    command.push_back("DRAPOLIX_HOME=" + home.string());
    command.push_back("DRAPOLIX_PAY_NOTIFY_KEY=" + payNotifyKey);
    command.push_back(DRAPOLIX_DEMO_SERVICE);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The line of `text` holding `fragment`, if any.
std::optional<std::string> lineWith(const std::string& text, const std::string& fragment) {
    const std::size_t at = text.find(fragment);
    if (at == std::string::npos) return std::nullopt;
    // Only the first match counts. In "a\nxfoo\n", "foo" is found at 3, the line begins at 2 and
    // ends at 6, which gives "xfoo".
    const std::size_t start = text.rfind('\n', at);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // not written whole yet
    return text.substr(begin, end - begin);
}

}  // namespace

JourneyServices::JourneyServices(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    // Without the IM server no service is started, so service_ stays null and baseUrl_ empty.
    if (!im_.isRunning()) return;
    payNotifyKey_ = sys::Digest::md5Hex(std::to_string(std::random_device{}()) +
                                        std::to_string(std::random_device{}()));
    if (!startService(0)) ADD_FAILURE() << "the demo service did not start:\n" << log();
}

JourneyServices::~JourneyServices() {
    endService();
}

void JourneyServices::endService() {
    // A second call does nothing, so the destructor may follow an explicit end.
    if (!service_) return;
    // The goddesses log out before their server goes.
    service_->signal(SIGTERM);
    // Waiting first lets the log keep what the service writes while it shuts down; the output must
    // be copied before reset drops the process.
    service_->wait();
    earlierLog_ += service_->output();
    service_.reset();
}

void JourneyServices::startServiceAgain() {
    // Needs an earlier successful start, and endService before it to free the port and save the
    // log. The port is copied because startService overwrites baseUrl_.
    const std::string port = baseUrl_.substr(std::string(kUrlStart).size());
    const int wanted = std::stoi(port);
    if (!startService(wanted) || baseUrl_ != kUrlStart + port) {
        ADD_FAILURE() << "the demo service did not start again on port " << port << ":\n" << log();
    }
}

// The service writes every user's IM account into the server's data folder itself.
bool JourneyServices::startService(int port) {
    const std::filesystem::path& folder = folder_;
    service_ = std::make_unique<testing::ChildProcess>(
        serviceCommand(folder, payNotifyKey_,
                       {"--port", std::to_string(port), "--data", (folder / "data").string(),
                        "--im-data", im_.dataFolder().string(), "--im-domain", im_.domain(),
                        "--im-port", std::to_string(im_.port())}));
    service_->waitForOutput(
        [](const std::string& out) { return lineWith(out, kUrlStart).has_value(); }, seconds(30));
    const auto line = lineWith(service_->output(), kUrlStart);
    // lineWith matches anywhere in a line, but baseUrl_ takes the whole line, so the address must
    // open it. A timeout leaves no line and also returns false.
    if (!line || !line->starts_with(kUrlStart)) return false;
    baseUrl_ = *line;
    return true;
}

// Call it after a successful start, as it copies baseUrl_ and the key the service was given.
void JourneyServices::configureApp() const {
    auto& config = sys::Config::shared();
    for (const char* key : {"api_host", "statistics_host", "im_file_host"}) {
        config.setForTesting(key, baseUrl_);
    }
    config.setForTesting("im_transport", "xmpp");
    config.setForTesting("im_host", "127.0.0.1");
    config.setForTesting("im_port", std::to_string(im_.port()));
    config.setForTesting("im_domain", im_.domain());
    config.setForTesting("pay_notify_key", payNotifyKey_);
}

void JourneyServices::standStill() {
    if (!service_) return;
    EXPECT_TRUE(service_->stop()) << "the service did not stop";
}

void JourneyServices::goOn() {
    if (service_) service_->signal(SIGCONT);
}

std::string JourneyServices::log() const {
    // Oldest output first: signInCode relies on this order to find the latest code.
    return earlierLog_ + (service_ ? service_->output() : std::string{});
}

std::optional<std::string> JourneyServices::logLine(const std::string& fragment) const {
    return lineWith(log(), fragment);
}

std::optional<std::string> JourneyServices::signInCode(const std::string& mobile) const {
    // The latest: a person who asked again signs in with the code sent last.
    const std::string said = "code for " + mobile + ": ";
    const std::string text = log();
    const std::size_t at = text.rfind(said);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // not written whole yet
    // With "code for 138: 4711\n" the prefix is 14 long and the line ends at 18, leaving the four
    // characters "4711".
    return text.substr(at + said.size(), end - at - said.size());
}

}  // namespace journeys
