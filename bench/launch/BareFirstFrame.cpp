// The floor of a launch: a bare program that starts the libraries the app starts with (SQLite,
// cairo, pango with fontconfig), reads 20 stored messages and draws one phone screen of text at
// scale 2, then ends. Timed as a whole process beside the app's own first frame.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> storedMessages(const char* path) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open(path, &db) != SQLITE_OK) return texts;
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY, body TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM messages", -1, &count, nullptr);
    const bool empty = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == 0;
    sqlite3_finalize(count);
    if (empty) {
        for (int i = 0; i < 20; ++i) {
            const std::string insert = "INSERT INTO messages VALUES ('m" + std::to_string(i) +
                                       "', '第" + std::to_string(i) + "条：这件外套配什么裤子？')";
            sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
        }
    }
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT body FROM messages ORDER BY id", -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    const char* database = argc > 1 ? argv[1] : "/tmp/bare-first-frame.sqlite";
    const std::vector<std::string> texts = storedMessages(database);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 14px");
    pango_layout_set_font_description(layout, font);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double y = 64;
    for (const std::string& text : texts) {
        pango_layout_set_text(layout, text.c_str(), -1);
        cairo_move_to(cr, 15, y);
        pango_cairo_show_layout(cr, layout);
        y += 24;
    }
    cairo_surface_flush(surface);
    std::printf("first frame: %zu lines, %d\n", texts.size(),
                cairo_image_surface_get_data(surface)[0]);
    std::fflush(stdout);
    // Ends as the app's first-frame run does, without tearing anything down.
    std::_Exit(texts.size() == 20 ? 0 : 1);
}
