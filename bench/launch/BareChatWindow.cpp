// The floor of a window showing a chat: a bare program with SDL2, cairo, pango and SQLite that
// opens an account's message store, reads the newest page of one conversation (the same query
// the client's store runs) and shows it in a window of the phone's size at two pixels a point,
// drawn straight into the window's surface; then it waits for events until it is closed or its
// seconds are up. Its resident memory is measured beside the app showing the same chat.
//
//   drapolix_bare_chat_window STORE.sqlite CHATTER [SECONDS]
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPage = 20;

struct Message {
    bool mine;
    std::string text;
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
                       "SELECT sender, bodies FROM messages WHERE chatter = ? AND time < ? "
                       "ORDER BY time DESC, seq DESC LIMIT ?",
                       -1, &rows, nullptr);
    sqlite3_bind_text(rows, 1, chatter, -1, SQLITE_STATIC);
    sqlite3_bind_int64(rows, 2, INT64_MAX);
    sqlite3_bind_int(rows, 3, kPage);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string sender = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        page.push_back({sender != chatter,
                        firstText(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)))});
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return {page.rbegin(), page.rend()};
}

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
    const std::vector<Message> page = newestPage(argv[1], argv[2]);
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
