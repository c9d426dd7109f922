// The results notice that lottery result services publish, as JSON:
//   {"state": 0, "message": "...", "result": [{"code": "2024078", "date": "2024-07-09(二)",
//    "red": "01,04,16,22,26,31", "blue": "04", "sales": "...", "poolmoney": "2329005428",
//    "prizegrades": [{"type": 1, "typenum": "3", "typemoney": "8000000"}, ...]}, ...]}
// Values are texts and may be empty; some services spell the grades "prizeGrades".
//
// A body that is not such a notice (an HTML page, a captcha, a truncated answer, a `state` other
// than 0) is refused whole. Each draw is checked as the importers check one, and more strictly,
// since a service's answer is live data rather than an archive with known flaws:
//   | the draw                                   | outcome                                 |
//   | not an object, a field of the wrong type   | refused                                 |
//   | numbers out of range or repeated           | refused                                 |
//   | date not real, off the draw schedule,      | refused                                 |
//   |   in the future, weekday that disagrees    |                                         |
//   | code of another year, or a code too high   | refused (the code contradicts the date) |
//   |   for the draw days up to its date         |                                         |
//   | a grade 1 result with both texts           | stored with prize data                  |
//   | no grade 1 result, or an empty one         | stored with the jackpot unknown         |
//   | a prize or pool text that is not digits    | refused                                 |
//   | a code given twice                         | the later one refused                   |
// Grades beyond 6 (later additions to the game) are left out; sales are not stored.
#pragma once

#include "history/HistoryFiles.h"

#include <cstdint>
#include <string_view>

// `line` of each row and issue is the draw's place in "result", from 1. `now` is the time the
// answer arrived (draws dated later are refused). `error` is set for a body refused whole.
CHistoryFile readResultsNotice(std::string_view body, std::int64_t now);
