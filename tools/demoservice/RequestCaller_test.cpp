/*
 * Runs RequestCaller::namedIn over a table of heads with partial or whole bodies and compares the
 * three values it finds. Several cases cut the body at the edge where a value becomes whole:
 * before or after an "&", and inside or after a multipart delimiter.
 */
#include "tools/demoservice/RequestCaller.h"

#include <gtest/gtest.h>

#include <string>

namespace demoservice {
namespace {

constexpr const char* kForm =
    "POST /api/user/edit HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
constexpr const char* kMultipart =
    "POST /im/files HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\"b-1\"\r\n\r\n";

// The part ends with the line break that belongs to the next delimiter, so parts can be joined and
// "--b-1" or "--b-1--" put after them.
std::string part(const std::string& name, const std::string& value, const std::string& file = "") {
    return "--b-1\r\nContent-Disposition: form-data; name=\"" + name + "\"" +
           (file.empty() ? "" : "; filename=\"" + file + "\"") + "\r\n\r\n" + value + "\r\n";
}

TEST(RequestCallerTest, ATokenOrAnIMLoginCountsOnceItsValueIsWhole) {
    const std::string upload = part("account", "acc") + part("password", "pw") +
                               part("file", "token=t", "a.bin") + "--b-1--\r\n";
    // Cutting `upload` right after "pw" leaves the password without a delimiter behind it, so the
    // account alone is found. "--b-1" completes the token's value, while "--b" does not.
    const struct {
        std::string head;
        std::string body;
        bool whole;
        RequestCaller expected;
    } cases[] = {
        {"GET /api/x?a=1&token=t%31 HTTP/1.1\r\n\r\n", "", true, {"t1", "", ""}},
        {kForm, "nickname=x&token=abc&s=1", false, {"abc", "", ""}},
        // The value may go on in bytes still to come.
        {kForm, "nickname=x&token=ab", false, {}},
        {kForm, "nickname=x&token=ab", true, {"ab", "", ""}},
        {"POST /x HTTP/1.1\r\n\r\n", "token=abc&", false, {"abc", "", ""}},
        // A file's bytes name nobody, whatever they hold.
        {kMultipart, upload, true, {"", "acc", "pw"}},
        {kMultipart, upload.substr(0, upload.find("pw") + 2), false, {"", "acc", ""}},
        {kMultipart, part("token", "abc") + "--b-1", false, {"abc", "", ""}},
        {kMultipart, part("token", "abc") + "--b", false, {}},
        {"POST /x HTTP/1.1\r\nContent-Type: text/plain\r\n\r\n", "token=abc&", true, {}},
    };
    // The head and body are printed on failure because the cases share one test.
    for (const auto& c : cases) {
        const RequestCaller caller = RequestCaller::namedIn(c.head, c.body, c.whole);
        EXPECT_EQ(caller.token, c.expected.token) << c.head << c.body;
        EXPECT_EQ(caller.imAccount, c.expected.imAccount) << c.head << c.body;
        EXPECT_EQ(caller.imPassword, c.expected.imPassword) << c.head << c.body;
    }
}

}  // namespace
}  // namespace demoservice
