// The HTTP server of the server tests: the shared local server with a single worker, so that
// requests are answered one after the other. Debian's prebuilt cpp-httplib shows a
// ThreadSanitizer report inside the library when two of its workers serve at once, and one
// worker also keeps the tests' own counters simple.
#pragma once

#include "tests/support/LocalHttpServer.h"

class CTestHttpServer : public CLocalHttpServer {
public:
    CTestHttpServer() : CLocalHttpServer(1) {}
};
