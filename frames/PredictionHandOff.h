// The two ways the predictions of the coming draw leave the program: a text file chosen in the
// save dialog, and the betting site's order page opened in the browser.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// Offers the save dialog (default name "<documents folder>/<nextDraw>.txt", the home folder when
// there is no documents folder; filters for text files and all files, extension "txt", asks
// before overwriting) and writes one line per prediction of the coming draw. Nothing happens
// without predictions or when the dialog is cancelled. A message window over `owner` then names
// the file written, or says why it could not be written.
void exportPredictionsText(HWND owner);

// Opens the betting site's confirmation page with the last 25 predictions of the coming draw,
// newest first. Nothing happens when there is none; a browser that cannot be opened is
// reported in a message window over `owner`.
void openBettingSite(HWND owner);

// The message shown when the export file cannot be written, with the reason (an errno).
std::wstring exportFailureText(const std::wstring& path, int error);

// The message that confirms an export of `count` predictions to `path`.
std::wstring exportDoneText(const std::wstring& path, std::size_t count);
