// Where the data server is: the compiled-in `dataServerBaseUrl`, unless a test harness has
// pointed the process at another server (the program itself never does).
#pragma once

#include <string>

std::wstring dataServerBaseUrl();

// Seam for tests and test harnesses: every later feed request and upload goes to `baseUrl`.
void setDataServerBaseUrl(std::wstring baseUrl);
