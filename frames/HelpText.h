// The texts of the help window.
#pragma once

// The questions and answers shown in "messagelbl": seventeen lines ended by CR LF (six questions
// and answers with an empty line between them), then seven more CR LF.
const wchar_t* helpQuestionsAndAnswers();

// The help window's title.
inline constexpr const wchar_t* helpTitle = L"常见问答";
