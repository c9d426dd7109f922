// How the engine reads a request's framing: refused when a proxy in front could read the body's
// length another way than we do.
#pragma once

#include <string_view>

struct MHD_Connection;

// What is wrong with the request's framing, or null when nothing is: two Content-Length headers,
// Transfer-Encoding with Content-Length, a Transfer-Encoding other than chunked (`status` 400),
// or a chunked body at all (411 Length Required).
const char* framingProblem(MHD_Connection* connection, int* status);

// What is wrong with the header lines beyond what the library checks, or null: a second Host; a
// CR, LF or NUL inside a name or value that the library passes on; a name that is not a token (among
// others what the library makes of a folded line: it adds the continuation to the name).
const char* headerProblem(MHD_Connection* connection);

// Whether `text` is an HTTP token (a method name): one or more of A-Z a-z 0-9 !#$%&'*+-.^_`|~.
bool isToken(std::string_view text);
