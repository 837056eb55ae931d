#pragma once

#include <string>
#include <string_view>

namespace demoservice {

// Who a request says it comes from, read from its head and the first bytes of its body before
// the body is all in (the connection layer charges the body's bytes to that user): a "token",
// or an IM "account" with its "password" (the IM client's uploads), as a parameter of the
// query, of a form body or a field of a multipart body. A value counts only once it is whole:
// followed by the next field or the body's end. Nothing is checked here.
struct RequestCaller {
    std::string token;
    std::string imAccount;
    std::string imPassword;

    bool namesNobody() const { return token.empty() && imPassword.empty(); }

    // `body`: the body's first bytes; `whole`: they are all of it.
    static RequestCaller namedIn(std::string_view head, std::string_view body, bool whole);
};

}  // namespace demoservice
