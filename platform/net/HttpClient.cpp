/*
 * Runs HTTP requests as curl transfers on one worker thread per client and hands their outcomes
 * back on the main run loop. HttpClient builds a request from path, parameters and its current
 * settings, and its core lists the operation, queues a start command and wakes the worker. The
 * worker owns the curl handles, drives them through one multi handle and posts each outcome to the
 * operation. Cancelling travels to the worker as a command too. A registry of cores lets
 * shutdownAll() stop them together.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedLibrary.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

namespace {

using FormPair = std::pair<std::string, std::optional<std::string>>;  // nullopt: a null value

// Marks a form value keeps unescaped, besides ASCII letters and digits.
constexpr std::string_view kUnreserved = "-._~";

// ASCII only, whatever the process locale says about other bytes.
std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string textOf(const Value& value) {
    if (value.isString()) return value.asString();
    if (value.isNumber()) return value.numberText();
    // Raw bytes pass unchanged into the string; percentEscape() deals with them later.
    if (value.isData()) return std::string(value.asData().begin(), value.asData().end());
    return value.description();
}

// Flattens parameters the way form encoders conventionally do: a dictionary's entries in
// order, "key[]" for array items and "key[sub]" for nested dictionaries.
void appendPairs(const std::string& key, const Value& value, std::vector<FormPair>& out) {
    // For example {"a": {"b": [1, 2]}, "c": null} gives "a[b][]" = 1, "a[b][]" = 2 and "c" without
    // a value. Empty containers add no pair.
    if (value.isDictionary()) {
        for (const auto& [name, item] : *value.asDictionary()) {
            appendPairs(key.empty() ? name : key + "[" + name + "]", item, out);
        }
    } else if (value.isArray()) {
        for (const Value& item : *value.asArray()) appendPairs(key + "[]", item, out);
    } else if (value.isNull()) {
        out.emplace_back(key, std::nullopt);
    } else if (!value.isNone()) {
        out.emplace_back(key, textOf(value));
    }
}

std::vector<FormPair> formPairs(const Value& parameters) {
    std::vector<FormPair> pairs;
    // A bare string or number has no key to be sent under, so it yields no pairs.
    if (parameters.isContainer()) appendPairs({}, parameters, pairs);
    return pairs;
}

// Keys are escaped as well: "a[b]" is sent as "a%5Bb%5D". A null value leaves the key without "=",
// while an empty string gives "key=".
std::string urlEncoded(const std::vector<FormPair>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        out += percentEscape(key, kUnreserved);
        if (value) {
            out += '=';
            out += percentEscape(*value, kUnreserved);
        }
    }
    return out;
}

bool hasHttpScheme(std::string_view text) {
    // Eight characters are enough for the longer of the two prefixes, so a long URL is not copied
    // whole.
    const std::string head = lowercase(text.substr(0, 8));
    return head.starts_with("http://") || head.starts_with("https://");
}

// "Application/JSON; charset=utf-8" -> "application/json".
std::string mimeTypeOf(std::string_view contentType) {
    // Without a ";" find() returns npos, and substr() then takes the whole text.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    // The cast is needed because isspace() is undefined for negative char values.
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) {
        type.remove_prefix(1);
    }
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) {
        type.remove_suffix(1);
    }
    return lowercase(type);
}

// libcurl and its TLS chain, opened by the first client's worker when its first request comes:
// a launch that sends nothing before its first frame neither maps nor relocates them.
struct Curl {
#define SYS_CURL_FUNCTIONS(X)     \
    X(curl_, easy_cleanup)        \
    X(curl_, easy_getinfo)        \
    X(curl_, easy_init)           \
    X(curl_, easy_reset)          \
    X(curl_, easy_setopt)         \
    X(curl_, easy_strerror)       \
    X(curl_, global_init)         \
    X(curl_, mime_addpart)        \
    X(curl_, mime_data)           \
    X(curl_, mime_filename)       \
    X(curl_, mime_free)           \
    X(curl_, mime_init)           \
    X(curl_, mime_name)           \
    X(curl_, mime_type)           \
    X(curl_, multi_add_handle)    \
    X(curl_, multi_cleanup)       \
    X(curl_, multi_info_read)     \
    X(curl_, multi_init)          \
    X(curl_, multi_perform)       \
    X(curl_, multi_poll)          \
    X(curl_, multi_remove_handle) \
    X(curl_, multi_wakeup)        \
    X(curl_, slist_append)        \
    X(curl_, slist_free_all)
    SYS_CURL_FUNCTIONS(SYS_LIBRARY_MEMBER)
};

// The global initialisation is handed over together with the table because libcurl wants it done
// before its other functions are used.
const Curl& curl() {
    return requiredLibrary<Curl>(
        SYS_CURL_LIBRARY,
        [](SharedLibrary& library, Curl& table) { SYS_CURL_FUNCTIONS(SYS_LIBRARY_BIND) },
        [](const Curl& table) { table.global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

namespace detail {

// The worker side of a client: a curl multi handle on a thread of its own, both made once the
// first request came. Other threads talk to it only through the locked command list and
// curl_multi_wakeup().
class HttpClientCore : public std::enable_shared_from_this<HttpClientCore> {
public:
    HttpClientCore();
    ~HttpClientCore();
    HttpClientCore(const HttpClientCore&) = delete;
    HttpClientCore& operator=(const HttpClientCore&) = delete;

    // Stops the thread, then cancels whatever had not ended.
    void shutdown();

    void add(const std::shared_ptr<HttpOperation>& operation);
    std::vector<std::shared_ptr<HttpOperation>> operations() const;
    bool isActive() const;
    void setActivityHandler(std::function<void(bool)> handler);

private:
    struct Transfer;
    struct Command {
        std::shared_ptr<HttpOperation> start;  // set: start it; else cancel `cancel`
        // Compared by address in stopTransfer() and not dereferenced there, as the operation may
        // be gone by then.
        const HttpOperation* cancel = nullptr;
    };

    // Easy handles kept for the next requests: a reset handle keeps its buffers, where a fresh
    // one costs allocations and cold memory on every request.
    static constexpr std::size_t kIdleHandles = 4;

    void send(Command command);
    void startWorker();
    void cancelTransfer(HttpOperation& operation);
    void ended(HttpOperation& operation);
    void postActivity(bool active);

    // Worker thread.
    void run();
    void startTransfer(const std::shared_ptr<HttpOperation>& operation);
    void stopTransfer(const HttpOperation* operation);
    void collectFinished();
    CURL* takeHandle();
    // Takes the transfer's handle off the multi handle and keeps it for reuse.
    void release(std::unique_ptr<Transfer> transfer);

    // Held through the whole of shutdown(). It is separate from mutex_, which the worker must be
    // able to take in order to see stopping_ and end.
    std::mutex joining_;
    // Guards what callers and the worker share: the command list, the stop flag, the listed
    // operations, the activity handler and the publishing of multi_.
    mutable std::mutex mutex_;
    // Null until run() has made it. Other threads read it under the lock; the worker, which sets
    // it, uses it without.
    CURLM* multi_ = nullptr;
    std::vector<Command> commands_;
    bool stopping_ = false;
    // Holds an operation from add() until ended(), so it also covers requests still waiting for
    // the worker.
    std::vector<std::shared_ptr<HttpOperation>> operations_;
    std::function<void(bool)> activityHandler_;
    // Set with the first command and not cleared, so the worker's start is posted once.
    bool workerAsked_ = false;
    std::thread thread_;

    // Header lists shared by every transfer; they live as long as the handles that use them.
    curl_slist* uploadHeaders_ = nullptr;
    curl_slist* formHeaders_ = nullptr;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::vector<CURL*> idleHandles_;
};

// One request on one easy handle. Curl is given the address of this object and of its error
// buffer, so it lives behind a unique_ptr and cannot be copied.
struct HttpClientCore::Transfer {
    Transfer(std::shared_ptr<HttpOperation> op, CURL* handle)
        : operation(std::move(op)), easy(handle) {}
    // Mime is still null for requests without a form, which curl_mime_free() accepts.
    ~Transfer() { curl().mime_free(mime); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool configure(curl_slist* uploadHeaders, curl_slist* formHeaders);
    HttpOperation::Outcome outcome(CURLcode result);

    // Bytes arrive decoded; past the limit the transfer stops (a short count fails it).
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        const std::size_t limit = transfer.operation->request().limits.maxReplyBytes;
        // Subtracting avoids an overflow in the sum, and the body cannot exceed the limit because
        // this check comes before each insert. With a limit of 1000 and 900 received, 100 more
        // bytes fit and 101 end the transfer.
        if (length > limit - transfer.body.size()) {
            transfer.tooLarge = true;
            return 0;
        }
        // The headers are in by the time the first bytes come, so the announced length can be
        // asked for here.
        if (transfer.body.empty()) transfer.reserveAnnouncedLength(limit);
        transfer.body.insert(transfer.body.end(), data, data + length);
        return length;
    }
    void reserveAnnouncedLength(std::size_t limit) {
        curl_off_t announced = -1;
        curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // Curl reports -1 when no length was sent. A length past the limit reserves nothing, so an
        // announcement alone cannot claim more memory than the limit.
        if (announced > 0 && static_cast<std::uint64_t>(announced) <= limit) {
            body.reserve(static_cast<std::size_t>(announced));
        }
    }

    std::shared_ptr<HttpOperation> operation;
    CURL* easy = nullptr;  // owned by the core
    curl_mime* mime = nullptr;
    Data body;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

bool HttpClientCore::Transfer::configure(curl_slist* uploadHeaders, curl_slist* formHeaders) {
    // takeHandle() passes on a null from curl_easy_init(); it is caught here.
    if (!easy) return false;
    const HttpOperation::Request& request = operation->request();
    // A full URL comes from outside (replies, pages): never let it reach another protocol. A
    // libcurl that cannot restrict the protocols must not send the request at all.
    if (curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK ||
        curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        return false;
    }
    // Pages report their redirects instead, so that a web view can decide on each one.
    const bool follow = request.replyKind != HttpOperation::ReplyKind::Page;
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would not suit a process with several
    // threads.
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (request.acceptCompressed) curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // An idle limit, not a total one: a slow but moving download is not cut off.
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(std::ceil(HttpClient::kTimeout * 1000)));
    // Together with the next option: less than one byte a second over the whole timeout ends the
    // transfer.
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                       static_cast<long>(std::ceil(HttpClient::kTimeout)));
    // The whole request, however steadily bytes trickle in.
    const HttpLimits& limits = request.limits;
    const double deadlineMs = limits.deadlineSeconds * 1000;  // 0 would mean no deadline
    // A deadline of 2.5 seconds gives 2500. Zero, negative and NaN values fail the comparison and
    // become 1 ms, and the cap makes even an infinite deadline convertible.
    curl().easy_setopt(
        easy, CURLOPT_TIMEOUT_MS,
        static_cast<long>(deadlineMs > 1 ? std::ceil(std::min(deadlineMs, 1e12)) : 1));
    // Refused at once when the announced length is already too long.
    curl().easy_setopt(
        easy, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(limits.maxReplyBytes, INT64_MAX)));
    // receive() checks the size again, since a reply may announce no length, or a compressed one
    // that grows when decoded.
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::receive);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    if (request.multipart) {
        // The form stays ours to free: curl only refers to it, so it lives in the transfer until
        // the handle is done with it.
        mime = curl().mime_init(easy);
        for (const auto& [name, value] : request.formFields) {
            curl_mimepart* part = curl().mime_addpart(mime);
            curl().mime_name(part, name.c_str());
            // curl_mime_data() copies the bytes, and the explicit size lets values contain zero
            // bytes.
            curl().mime_data(part, value.data(), value.size());
        }
        for (const HttpFilePart& file : request.fileParts) {
            curl_mimepart* part = curl().mime_addpart(mime);
            curl().mime_name(part, file.name.c_str());
            curl().mime_filename(part, file.fileName.c_str());
            curl().mime_type(part, file.mimeType.c_str());
            curl().mime_data(part, reinterpret_cast<const char*>(file.bytes.data()),
                             file.bytes.size());
        }
        curl().easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        // Curl writes the multipart content type with its boundary itself, so this list must not
        // name one.
        curl().easy_setopt(easy, CURLOPT_HTTPHEADER, uploadHeaders);
    } else if (request.method == "POST") {
        curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        // Curl does not copy this body. It stays valid because the transfer holds the operation,
        // which holds the request.
        curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        curl().easy_setopt(easy, CURLOPT_HTTPHEADER, formHeaders);
    }
    // A GET needs no further option: it is what a fresh or reset handle does.
    return true;
}

// The checks run from the transport inwards: size, curl error, status, content type, JSON. A 404
// with an HTML body is therefore reported as a bad status and not as a decoding failure. Pages
// leave before the status check, so any status is a reply for them. The body is moved out, so this
// can run just once per transfer.
HttpOperation::Outcome HttpClientCore::Transfer::outcome(CURLcode result) {
    const HttpOperation::Request& request = operation->request();
    HttpOperation::Outcome out;
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    out.statusCode = static_cast<int>(status);
    // Kept in the outcome even if the status or the content type is refused, so the failure still
    // carries what the server sent.
    out.bytes = std::move(body);

    // Must come before the general error branch: the short count from receive() makes curl report
    // a write error, which would hide the real cause.
    if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        out.bytes = Data();
        out.error = Error{
            "the reply is larger than " + std::to_string(request.limits.maxReplyBytes) + " bytes",
            HttpErrorCode::kReplyTooLarge};
        return out;
    }
    if (result != CURLE_OK) {
        std::int64_t code = HttpErrorCode::kNetwork;
        // The connect, idle and whole-request limits all end with this one curl code.
        if (result == CURLE_OPERATION_TIMEDOUT) code = HttpErrorCode::kTimedOut;
        if (result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL) {
            code = HttpErrorCode::kBadUrl;
        }
        out.error = Error{errorText[0] ? errorText : curl().easy_strerror(result), code};
        return out;
    }
    char* contentType = nullptr;
    curl().easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    // Curl gives null when the reply had no Content-Type; the type is then empty.
    const std::string type = mimeTypeOf(contentType ? contentType : "");
    out.contentType = type;
    if (request.replyKind == HttpOperation::ReplyKind::Page) {
        char* location = nullptr;
        if (status >= 300 && status <= 399 &&
            curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
            // Copied at once, because the text belongs to the handle, which is about to be reset
            // or freed.
            out.redirectURL = location;
        }
        out.reply = Value(std::move(out.bytes));
        // A moved-from buffer has no promised content, so it is emptied explicitly.
        out.bytes = Data();
        return out;
    }
    if (status < 200 || status > 299) {
        out.error = Error{"request failed with status " + std::to_string(status),
                          HttpErrorCode::kBadStatus};
        return out;
    }
    if (request.replyKind == HttpOperation::ReplyKind::Bytes) {
        out.reply = Value(std::move(out.bytes));
        out.bytes = Data();
        return out;
    }
    // An empty list accepts every type. Both sides are already in lower case, the list by
    // makeRequest() and the type by mimeTypeOf().
    const auto& acceptable = request.acceptableContentTypes;
    if (!acceptable.empty() &&
        std::find(acceptable.begin(), acceptable.end(), type) == acceptable.end()) {
        out.error =
            Error{"unacceptable content type \"" + type + "\"", HttpErrorCode::kBadContentType};
        return out;
    }
    std::string why;
    if (auto decoded = Json::decode(out.bytes, &why)) {
        out.reply = std::move(*decoded);
    } else {
        out.error = Error{"reply is not JSON: " + why, HttpErrorCode::kCannotDecode};
    }
    return out;
}

HttpClientCore::HttpClientCore() = default;

HttpClientCore::~HttpClientCore() {
    // The thread works on a plain pointer to this object, so it has to be joined before the
    // members go.
    shutdown();
    if (!multi_) return;  // never started
    // The easy handles go before the multi handle, and the header lists last, as the handles may
    // refer to them.
    for (CURL* easy : idleHandles_) curl().easy_cleanup(easy);
    curl().multi_cleanup(multi_);
    curl().slist_free_all(uploadHeaders_);
    curl().slist_free_all(formHeaders_);
}

void HttpClientCore::shutdown() {
    // A second caller (the client's destructor after HttpClient::shutdownAll) waits for the
    // first one's join.
    std::lock_guard joined(joining_);
    CURLM* multi = nullptr;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = !stopping_;
        stopping_ = true;
        multi = multi_;
    }
    // A worker still opening libcurl has no multi handle yet: it looks at stopping_ once it has.
    if (multi) curl().multi_wakeup(multi);
    // Done without mutex_, which the worker needs in order to leave its loop.
    if (thread_.joinable()) thread_.join();
    if (first) {
        // Walks a copy with mutex_ free, because the cancel hooks lead back into send() and
        // ended(), which lock it.
        for (const auto& operation : operations()) operation->cancel();
    }
}

void HttpClientCore::startWorker() {
    std::lock_guard lock(mutex_);
    // The client may have been shut down between the post and this call. A thread started now
    // would be joined by nobody.
    if (stopping_) return;
    // Assigned under the lock: a shutdown() that sets the flag later finds a complete thread to
    // join.
    thread_ = std::thread([this] { run(); });
    ::pthread_setname_np(thread_.native_handle(), HttpClient::kThreadName);
}

void HttpClientCore::send(Command command) {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Nobody reads commands any more; shutdown() cancels the listed operations itself.
        if (stopping_) return;
        commands_.push_back(std::move(command));
        if (!workerAsked_) {
            // On the main loop's next turn: a request made during start-up neither loads curl
            // nor takes a core before the first frame is drawn.
            workerAsked_ = true;
            // The weak pointer keeps a pending start from holding the core alive after its client
            // has gone.
            RunLoop::main().post(unbound([weak = weak_from_this()] {
                if (const auto core = weak.lock()) core->startWorker();
            }));
        }
        multi = multi_;
    }
    // Outside the lock: the woken worker takes the lock first thing. A worker without its multi
    // handle yet looks at the commands once it has one.
    if (multi) curl().multi_wakeup(multi);
}

void HttpClientCore::add(const std::shared_ptr<HttpOperation>& operation) {
    // The core holds its operations, so strong pointers in their hooks would form a cycle and
    // neither would be freed.
    std::weak_ptr<HttpClientCore> weak = weak_from_this();
    operation->setHooks({[weak](HttpOperation& op) {
                             if (auto core = weak.lock()) core->cancelTransfer(op);
                         },
                         [weak](HttpOperation& op) {
                             if (auto core = weak.lock()) core->ended(op);
                         }});
    bool becameActive = false;
    bool stopped = false;
    {
        std::lock_guard lock(mutex_);
        // Read under the same lock as the insertion, so of two simultaneous calls just one reports
        // the change to active.
        becameActive = operations_.empty();
        operations_.push_back(operation);
        // An operation listed before shutdown() sets the flag is cancelled there, one listed after
        // it is cancelled below, so none is left hanging.
        stopped = stopping_;
    }
    if (becameActive) postActivity(true);
    // After the client's end a request fails at once (through its failure callback, later).
    if (stopped) {
        operation->cancel();
        return;
    }
    send(Command{operation, nullptr});
}

void HttpClientCore::cancelTransfer(HttpOperation& operation) {
    send(Command{nullptr, &operation});
}

void HttpClientCore::ended(HttpOperation& operation) {
    bool becameIdle = false;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(operations_.begin(), operations_.end(),
                               [&](const auto& op) { return op.get() == &operation; });
        // Not listed, or already removed: idle must not be posted a second time.
        if (it == operations_.end()) return;
        operations_.erase(it);
        becameIdle = operations_.empty();
    }
    if (becameIdle) postActivity(false);
}

std::vector<std::shared_ptr<HttpOperation>> HttpClientCore::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

bool HttpClientCore::isActive() const {
    std::lock_guard lock(mutex_);
    return !operations_.empty();
}

void HttpClientCore::setActivityHandler(std::function<void(bool)> handler) {
    std::lock_guard lock(mutex_);
    activityHandler_ = std::move(handler);
}

void HttpClientCore::postActivity(bool active) {
    std::function<void(bool)> handler;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it can be called later without the lock. A handler replaced in the
        // meantime still gets what was already posted for it.
        handler = activityHandler_;
    }
    if (handler) RunLoop::main().post(unbound([handler, active] { handler(active); }));
}

void HttpClientCore::run() {
    // Named for whoever counts the process's threads and their wake-ups.
    ::pthread_setname_np(::pthread_self(), HttpClient::kThreadName);
    CURLM* const multi = curl().multi_init();
    // No "Expect: 100-continue" round trip before an upload.
    uploadHeaders_ = curl().slist_append(nullptr, "Expect:");
    // Setting a header list on a handle replaces the previous one, so this list has to repeat the
    // "Expect:" entry.
    formHeaders_ = curl().slist_append(nullptr, "Expect:");
    formHeaders_ = curl().slist_append(
        formHeaders_, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    {
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    std::vector<Command> commands;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Commands left in the list are dropped; shutdown() cancels their operations after the
            // join.
            if (stopping_) break;
            // The swap lets the commands run without the lock, and the emptied vector goes back on
            // the next turn with its memory.
            commands.swap(commands_);
        }
        for (const Command& command : commands) {
            if (command.start) {
                startTransfer(command.start);
            } else {
                stopTransfer(command.cancel);
            }
        }
        commands.clear();
        int running = 0;
        // Runs after the commands, so transfers just added begin before the thread waits.
        curl().multi_perform(multi_, &running);
        // Collected before the wait, or a finished reply could sit until the next wake-up. A
        // wake-up sent between here and the poll is not lost: curl remembers it and the poll
        // returns at once.
        collectFinished();
        // Returns for socket activity, curl's own timers (it shortens the wait to the next one)
        // and curl_multi_wakeup(); with nothing in flight there is nothing else to wait for.
        curl().multi_poll(multi_, nullptr, 0,
                          transfers_.empty() ? std::numeric_limits<int>::max() : 1000, nullptr);
    }
    while (!transfers_.empty()) {
        // Handles must leave the multi handle before it is cleaned up. No outcome is posted here,
        // since shutdown() cancels these operations.
        auto node = transfers_.extract(transfers_.begin());
        release(std::move(node.mapped()));
    }
}

CURL* HttpClientCore::takeHandle() {
    // May be null when curl cannot make a handle; configure() then refuses the transfer.
    if (idleHandles_.empty()) return curl().easy_init();
    CURL* easy = idleHandles_.back();
    idleHandles_.pop_back();
    return easy;
}

void HttpClientCore::release(std::unique_ptr<Transfer> transfer) {
    CURL* easy = transfer->easy;
    if (!easy) return;
    // Also reached for a handle that was never added because configure() failed; curl accepts
    // that.
    curl().multi_remove_handle(multi_, easy);
    // Reset before the transfer's error buffer and form parts, which the handle points at, go.
    if (idleHandles_.size() < kIdleHandles) {
        curl().easy_reset(easy);
        idleHandles_.push_back(easy);
    } else {
        // Four handles are already waiting, so a fifth is freed.
        curl().easy_cleanup(easy);
    }
}

void HttpClientCore::startTransfer(const std::shared_ptr<HttpOperation>& operation) {
    if (!operation->markExecuting()) return;  // cancelled while queued
    auto transfer = std::make_unique<Transfer>(operation, takeHandle());
    if (!transfer->configure(uploadHeaders_, formHeaders_) ||
        curl().multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
        // A missing handle, a refused URL or protocol option and a failed add all end here.
        release(std::move(transfer));
        HttpOperation::Outcome failed;
        failed.error = Error{"cannot start the request", HttpErrorCode::kNetwork};
        // Posted, so that this failure reaches the operation on the main loop just as a normal
        // outcome does.
        RunLoop::main().post(unbound([operation, failed = std::move(failed)]() mutable {
            operation->complete(std::move(failed));
        }));
        return;
    }
    CURL* easy = transfer->easy;
    // Keyed by the easy handle, which is what curl's messages name in collectFinished().
    transfers_.emplace(easy, std::move(transfer));
}

void HttpClientCore::stopTransfer(const HttpOperation* operation) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& entry) {
        return entry.second->operation.get() == operation;
    });
    // Already finished, or cancelled before it started.
    if (it == transfers_.end()) return;
    release(std::move(transfers_.extract(it).mapped()));
}

void HttpClientCore::collectFinished() {
    int left = 0;
    // The message is valid only while its handle stays on the multi handle, so outcome() is worked
    // out before release() takes it off.
    while (CURLMsg* message = curl().multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(message->easy_handle);
        if (it == transfers_.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(transfers_.extract(it).mapped());
        // The reply goes out first: tidying up the handle need not delay the callback.
        RunLoop::main().post(unbound([operation = transfer->operation,
                                      outcome = transfer->outcome(message->data.result)]() mutable {
            operation->complete(std::move(outcome));
        }));
        release(std::move(transfer));
    }
}

}  // namespace detail

// ---- HttpClient

namespace {

// Every client's worker side, so that the end of the process stops them all (the clients of
// single downloads included, which their own callbacks keep alive). Never destroyed: static
// clients leave it at exit.
struct CoreRegistry {
    std::mutex mutex;
    // Weak, so the registry keeps no core alive; expired entries are swept when the next client is
    // made.
    std::vector<std::weak_ptr<detail::HttpClientCore>> cores;
    // Set by shutdownAll(): a client made afterwards is stopped in its constructor.
    bool closed = false;
};

CoreRegistry& coreRegistry() {
    static NoDestructor<CoreRegistry> registry;
    // The comma expression gives the static a value to hold, so the reset hook is registered only
    // once.
    static const bool reopens = (TestReset::add([] { HttpClient::reopenAllForTesting(); }), true);
    (void)reopens;
    return *registry;
}

struct SharedClient {
    // Guards the making and the taking away of the shared client.
    std::mutex mutex;
    std::unique_ptr<HttpClient> client;
};

SharedClient& sharedClient() {
    static SharedClient* slot = [] {
        static SharedClient shared;
        TestReset::add([] { HttpClient::resetForTesting(); });
        return &shared;
    }();
    return *slot;
}

}  // namespace

HttpClient::HttpClient(std::string baseUrl, HttpLimits limits)
    : baseUrl_(std::move(baseUrl)),
      acceptableContentTypes_{"text/html", "text/javascript", "text/json", "application/json"},
      limits_(limits),
      core_(std::make_shared<detail::HttpClientCore>()) {
    CoreRegistry& registry = coreRegistry();
    bool closed = false;
    {
        std::lock_guard lock(registry.mutex);
        std::erase_if(registry.cores, [](const auto& core) { return core.expired(); });
        registry.cores.push_back(core_);
        // Read under the same lock as the insertion: either shutdownAll() finds this core in the
        // list, or the flag is seen here.
        closed = registry.closed;
    }
    if (closed) core_->shutdown();
}

void HttpClient::shutdownAll() {
    CoreRegistry& registry = coreRegistry();
    std::vector<std::shared_ptr<detail::HttpClientCore>> alive;
    {
        std::lock_guard lock(registry.mutex);
        registry.closed = true;
        for (const auto& core : registry.cores) {
            // The strong pointers keep the cores alive through the loop below. That loop runs
            // without the lock, as joining a worker can take time and would hold up clients being
            // made.
            if (auto kept = core.lock()) alive.push_back(std::move(kept));
        }
    }
    for (const auto& core : alive) core->shutdown();
}

// Affects clients made from now on; a core that was stopped stays stopped.
void HttpClient::reopenAllForTesting() {
    CoreRegistry& registry = coreRegistry();
    std::lock_guard lock(registry.mutex);
    registry.closed = false;
}

HttpClient::~HttpClient() {
    // Explicit, because something else, such as a pending start on the main loop, may briefly hold
    // the core beyond this point.
    core_->shutdown();
}

HttpClient& HttpClient::shared() {
    SharedClient& slot = sharedClient();
    std::lock_guard lock(slot.mutex);
    // The host is read when the client is made, so a later change to the setting shows only after
    // resetForTesting().
    if (!slot.client) slot.client = std::make_unique<HttpClient>(Config::shared().apiHost());
    return *slot.client;
}

void HttpClient::resetForTesting() {
    SharedClient& slot = sharedClient();
    std::unique_ptr<HttpClient> old;
    {
        std::lock_guard lock(slot.mutex);
        // Moved out under the lock but destroyed after it is released, since the client's
        // destructor waits for its worker.
        old = std::move(slot.client);
    }
}

std::string HttpClient::resolve(std::string_view pathOrUrl) const {
    if (hasHttpScheme(pathOrUrl)) return std::string(pathOrUrl);
    // A relative path without a base gives an empty URL, and makeGet() adds no query to it.
    if (baseUrl_.empty()) return {};
    std::string_view base = baseUrl_;
    while (base.ends_with('/')) base.remove_suffix(1);
    while (pathOrUrl.starts_with('/')) pathOrUrl.remove_prefix(1);
    // Exactly one slash joins the parts: "host/api/" and "/users" give "host/api/users".
    std::string url(base);
    url += '/';
    url += pathOrUrl;
    return url;
}

HttpLimits HttpClient::limits() const {
    std::lock_guard lock(settingsMutex_);
    return limits_;
}

void HttpClient::setLimits(HttpLimits limits) {
    std::lock_guard lock(settingsMutex_);
    limits_ = limits;
}

std::vector<std::string> HttpClient::acceptableContentTypes() const {
    std::lock_guard lock(settingsMutex_);
    return acceptableContentTypes_;
}

void HttpClient::setAcceptableContentTypes(std::vector<std::string> types) {
    std::lock_guard lock(settingsMutex_);
    acceptableContentTypes_ = std::move(types);
}

bool HttpClient::acceptsCompressedReplies() const {
    std::lock_guard lock(settingsMutex_);
    return acceptsCompressedReplies_;
}

void HttpClient::setAcceptsCompressedReplies(bool accepts) {
    std::lock_guard lock(settingsMutex_);
    acceptsCompressedReplies_ = accepts;
}

HttpOperation::Request HttpClient::makeRequest(std::string method, std::string_view path,
                                               const Value& parameters) const {
    HttpOperation::Request request;
    request.method = std::move(method);
    request.url = resolve(path);
    request.parameters = parameters;
    // One lock for all the settings, so the request gets a matching set; later setter calls do not
    // change requests already made.
    std::lock_guard lock(settingsMutex_);
    request.limits = limits_;
    for (const std::string& type : acceptableContentTypes_) {
        request.acceptableContentTypes.push_back(lowercase(type));
    }
    request.acceptCompressed = acceptsCompressedReplies_;
    return request;
}

HttpOperation::Request HttpClient::makeGet(std::string_view path, const Value& parameters,
                                           HttpOperation::ReplyKind replyKind) const {
    HttpOperation::Request request = makeRequest("GET", path, parameters);
    request.replyKind = replyKind;
    const std::string query = urlEncoded(formPairs(parameters));
    if (!query.empty() && !request.url.empty()) {
        // A path may bring its own query: "list?page=1" with {"q": "x"} becomes "list?page=1&q=x".
        request.url += request.url.find('?') == std::string::npos ? '?' : '&';
        request.url += query;
    }
    return request;
}

std::shared_ptr<HttpOperation> HttpClient::get(std::string_view path, const Value& parameters,
                                               HttpSuccess success, HttpFailure failure) {
    return enqueue(makeGet(path, parameters, HttpOperation::ReplyKind::Json), std::move(success),
                   std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::getData(std::string_view path, const Value& parameters,
                                                   HttpSuccess success, HttpFailure failure) {
    // Unlike get(), this checks no content type and decodes nothing, but a status outside 200 to
    // 299 still fails.
    return enqueue(makeGet(path, parameters, HttpOperation::ReplyKind::Bytes), std::move(success),
                   std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::getPage(std::string_view url, HttpSuccess success,
                                                   HttpFailure failure) {
    // The URL still passes through resolve(), so a relative one is joined to the base.
    return enqueue(makeGet(url, Value(), HttpOperation::ReplyKind::Page), std::move(success),
                   std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::post(std::string_view path, const Value& parameters,
                                                HttpSuccess success, HttpFailure failure) {
    HttpOperation::Request request = makeRequest("POST", path, parameters);
    request.body = urlEncoded(formPairs(parameters));
    return enqueue(std::move(request), std::move(success), std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::postMultipart(std::string_view path,
                                                         const Value& parameters,
                                                         const BodyBuilder& constructingBody,
                                                         HttpSuccess success, HttpFailure failure) {
    HttpOperation::Request request = makeRequest("POST", path, parameters);
    request.multipart = true;
    for (auto& [name, value] : formPairs(parameters)) {
        // A multipart field cannot lack a value as a query key can, so null is sent as empty text.
        request.formFields.emplace_back(std::move(name), value.value_or(std::string{}));
    }
    MultipartFormData form;
    // Called right here on the caller's thread, before the request is queued.
    if (constructingBody) constructingBody(form);
    request.fileParts = form.fileParts();
    return enqueue(std::move(request), std::move(success), std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::enqueue(HttpOperation::Request request,
                                                   HttpSuccess success, HttpFailure failure) {
    auto operation =
        std::make_shared<HttpOperation>(std::move(request), std::move(success), std::move(failure));
    // The core keeps its own reference, so the caller may drop the returned one without ending the
    // request.
    core_->add(operation);
    return operation;
}

std::vector<std::shared_ptr<HttpOperation>> HttpClient::operations() const {
    return core_->operations();
}

std::size_t HttpClient::cancelOperations(const std::function<bool(const HttpOperation&)>& match) {
    // Two walks at once could both find the same operation uncancelled and both count it.
    std::lock_guard walk(walkMutex_);
    std::size_t cancelled = 0;
    // This is a copy of the list, so operations may end during the walk; ones added meanwhile are
    // not visited.
    for (const auto& operation : core_->operations()) {
        if (operation->isCancelled() || operation->isFinished() || !match(*operation)) continue;
        operation->cancel();
        ++cancelled;
    }
    return cancelled;
}

bool HttpClient::isNetworkActive() const {
    // True from the moment a request is added, even before the worker exists.
    return core_->isActive();
}

void HttpClient::setNetworkActivityHandler(std::function<void(bool active)> handler) {
    // Called on changes only: a handler set while requests are running hears nothing until the
    // last one ends.
    core_->setActivityHandler(std::move(handler));
}

}  // namespace sys
