// The texts of the help window.
#pragma once

// The questions and answers shown in "messagelbl": eleven lines ended by CR LF, then seven
// more CR LF (331 characters).
const wchar_t* helpQuestionsAndAnswers();

// The help window's title.
inline constexpr const wchar_t* helpTitle = L"常见问答";
