// How the engine reads a request's framing: refused when a proxy in front could read the body's
// length another way than we do.
#pragma once

#include <string_view>

struct MHD_Connection;

// What is wrong with the request's framing (two Content-Length headers, Transfer-Encoding with
// Content-Length, a Transfer-Encoding other than chunked), or null when nothing is.
const char* framingProblem(MHD_Connection* connection);

// What is wrong with the header lines beyond what the library checks (a second Host; a CR, LF or
// NUL inside a name or value, which the library keeps or ends its strings at), or null.
const char* headerProblem(MHD_Connection* connection);

// Whether `text` is an HTTP token (a method name): one or more of A-Z a-z 0-9 !#$%&'*+-.^_`|~.
bool isToken(std::string_view text);
