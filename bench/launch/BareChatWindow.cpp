// The floor of a window showing a chat: a bare program with SDL2, cairo, pango and SQLite that
// opens an account's message store, reads the newest page of one conversation (the same query
// the client's store runs) and shows it in a window of the phone's size at two pixels a point,
// drawn straight into the window's surface; then it waits for events until it is closed or its
// seconds are up. Its resident memory is measured beside the app showing the same chat.
//
// It also does, once each, what the app's other libraries do while that chat opens, so that the
// difference is the app's own: the messages' times are written with ICU in the device's zone and
// language; the user's settings are written as a binary property list (libplist); a request is
// signed (HMAC-SHA1 and Base64 with libcrypto) and sent with libcurl, and an XMPP login is started
// with libstrophe and OpenSSL, both to the closed local port the app's service and IM server are
// given when it is measured (refused, as the app's are; the XMPP context stays, as the app's IM
// stream does).
//
//   drapolix_bare_chat_window STORE.sqlite CHATTER [SECONDS]
#include <SDL.h>
#include <cairo.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pango/pangocairo.h>
#include <plist/plist.h>
#include <sqlite3.h>
#include <strophe.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPage = 20;

// Where the app is told its service and IM server are while it is measured: nothing listens.
constexpr const char* kClosedHost = "127.0.0.1";
constexpr unsigned short kClosedPort = 9;

struct Message {
    bool mine;
    std::string text;
    std::int64_t time;  // milliseconds since 1970
    std::string timeText = {};
};

// The text of the first body record, as the client's records keep it: {"type":1,"text":"..."}.
std::string firstText(const std::string& bodies) {
    const std::string key = "\"text\":\"";
    const auto start = bodies.find(key);
    if (start == std::string::npos) return {};
    std::string text;
    for (auto i = start + key.size(); i < bodies.size() && bodies[i] != '"'; ++i) {
        if (bodies[i] == '\\' && i + 1 < bodies.size()) ++i;
        text += bodies[i];
    }
    return text;
}

std::vector<Message> newestPage(const char* path, const char* chatter) {
    std::vector<Message> page;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return page;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT sender, bodies, time FROM messages WHERE chatter = ? AND time < ? "
                       "ORDER BY time DESC, seq DESC LIMIT ?",
                       -1, &rows, nullptr);
    sqlite3_bind_text(rows, 1, chatter, -1, SQLITE_STATIC);
    sqlite3_bind_int64(rows, 2, INT64_MAX);
    sqlite3_bind_int(rows, 3, kPage);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string sender = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        page.push_back({sender != chatter,
                        firstText(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1))),
                        sqlite3_column_int64(rows, 2)});
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return {page.rbegin(), page.rend()};
}

// Each message's time as the chat writes it, in the device's time zone and language.
void writeTimes(std::vector<Message>& page) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("MM-dd HH:mm"), icu::Locale::getDefault(),
                                 status);
    format.adoptTimeZone(icu::TimeZone::createDefault());
    for (Message& message : page) {
        icu::UnicodeString text;
        format.format(static_cast<UDate>(message.time), text);
        text.toUTF8String(message.timeText);
    }
}

// The user's settings written as the app writes its defaults.
void writeSettings() {
    plist_t settings = plist_new_dict();
    plist_dict_set_item(settings, "uid", plist_new_string("1001"));
    plist_dict_set_item(settings, "im_login", plist_new_bool(1));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(settings, &bytes, &length);
    plist_to_bin_free(bytes);
    plist_free(settings);
}

// A request signed as the app signs its requests, sent to the closed port.
void sendARequest() {
    const std::string key = "5f2c9a0e7b1d4e63a8c0f19d2b7e6a41&";
    const std::string base = "GET&http%3A%2F%2F127.0.0.1%3A9%2Fapi%2Fuser%2Finfo&uid%3D1001";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(base.data()), base.size(), digest, &digestLength);
    unsigned char signature[64];
    EVP_EncodeBlock(signature, digest, static_cast<int>(digestLength));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    char* escaped = curl_easy_escape(easy, reinterpret_cast<const char*>(signature), 0);
    const std::string url = std::string("http://") + kClosedHost + ":" +
                            std::to_string(kClosedPort) + "/api/user/info?uid=1001&sign=" + escaped;
    curl_free(escaped);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
}

// An XMPP login started against the closed port; the context is kept, as the app keeps its
// stream to try again.
struct XmppLogin {
    xmpp_ctx_t* context = nullptr;
    xmpp_conn_t* connection = nullptr;
    bool ended = false;

    XmppLogin() {
        xmpp_initialize();
        context = xmpp_ctx_new(nullptr, nullptr);
        connection = xmpp_conn_new(context);
        xmpp_conn_set_jid(connection, "u1001@localhost/drapolix");
        xmpp_conn_set_pass(connection, "secret");
        if (xmpp_connect_client(connection, kClosedHost, kClosedPort, onEvent, this) != XMPP_EOK) {
            ended = true;
        }
        for (int turn = 0; turn < 50 && !ended; ++turn) xmpp_run_once(context, 20);
    }
    ~XmppLogin() {
        xmpp_conn_release(connection);
        xmpp_ctx_free(context);
        xmpp_shutdown();
    }
    XmppLogin(const XmppLogin&) = delete;
    XmppLogin& operator=(const XmppLogin&) = delete;

    static void onEvent(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                        void* self) {
        if (event != XMPP_CONN_CONNECT) static_cast<XmppLogin*>(self)->ended = true;
    }
};

// The chat as the client lays it out: a bar with the name, then the newest messages upwards
// from the input bar, each beside a round avatar.
void draw(cairo_t* cr, const std::vector<Message>& page) {
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, 320, 64);
    cairo_rectangle(cr, 0, 518, 320, 50);
    cairo_fill(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 13px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, 200 * PANGO_SCALE);
    double y = 518 - 65.0 * static_cast<double>(page.size());
    for (const Message& message : page) {
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        pango_layout_set_text(layout, message.timeText.c_str(), -1);
        cairo_move_to(cr, 130, y);
        pango_cairo_show_layout(cr, layout);
        const double x = message.mine ? 270 : 10;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_arc(cr, x + 25, y + 25, 25, 0, 6.2832);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_layout_set_text(layout, message.text.c_str(), -1);
        cairo_move_to(cr, message.mine ? 60 : 70, y + 20);
        pango_cairo_show_layout(cr, layout);
        y += 65;
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: drapolix_bare_chat_window STORE.sqlite CHATTER [SECONDS]\n");
        return 2;
    }
    std::vector<Message> page = newestPage(argv[1], argv[2]);
    writeTimes(page);
    writeSettings();
    sendARequest();
    const XmppLogin login;
    const Uint32 seconds = argc > 3 ? static_cast<Uint32>(std::atoi(argv[3])) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare chat window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare chat", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 1136, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "bare chat window: no surface\n");
        return 1;
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h,
        surface->pitch);
    cairo_t* cr = cairo_create(target);
    draw(cr, page);
    cairo_surface_flush(target);
    SDL_UpdateWindowSurface(window);
    const Uint32 end = SDL_GetTicks() + seconds * 1000;
    SDL_Event event;
    while (seconds == 0 || SDL_GetTicks() < end) {
        if (SDL_WaitEventTimeout(&event, 100) && event.type == SDL_QUIT) break;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return page.size() == kPage ? 0 : 1;
}
