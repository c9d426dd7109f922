// Notice links that the data server's add-notice takes or refuses, and that the program's own
// check (before it opens a link in the browser) takes or refuses the same way: a user part
// before the host (a way to make an evil host look like a good one), control characters,
// schemes other than http and https, and addresses without a host are refused.
#pragma once

struct CNoticeLinkCase {
    const char* url;
    bool accepted;
};

inline constexpr CNoticeLinkCase noticeLinkCases[] = {
    {"https://e.org/new?a=1&b=2", true},
    {"http://127.0.0.1:8614/", true},
    {"http://e.org/mail@e.org", true}, // an @ in the path is no user part
    {"http://e.org?to=a@b", true},
    {"https://good.example@evil.example/", false},
    {"https://user:secret@e.org/", false},
    {"https://@e.org/", false},
    {"http://e.org\\@evil.example/", false},
    {"https://e.org/\x1b[2J", false},
    {"https://e.org/\n--help", false},
    {"https://e.org/\x7f", false},
    {"http://exa mple.org/", false},
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"ftp://e.org/", false},
    {"e.org", false},
    {"http://", false},
    {"http:///path", false},
    {"", false},
};
