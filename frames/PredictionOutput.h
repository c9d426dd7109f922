// What the predictions of the coming draw become when they leave the program: the lines of the
// text export and the betting site's order address. Plain functions over copies of the list.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <string>
#include <vector>

// The betting address carries at most this many predictions.
inline constexpr std::size_t bettingSiteMaxEntries = 25;
// Longest default export path (terminator excluded) the save dialog is offered.
inline constexpr std::size_t exportPathMaxLength = 259;

// The predictions whose draw is `draw`, in list order.
std::vector<PredictionRecord> predictionsOfDraw(const std::vector<PredictionRecord>& predictions,
                                                std::int32_t draw);

// "03 07 12 19 25 31+09" and CR LF.
std::string predictionTextLine(const PredictionRecord& prediction);

// The whole export file: one line per prediction, in list order; empty when none.
std::string predictionTextFile(const std::vector<PredictionRecord>& predictions);
// The same for the predictions of `draw` only.
std::string predictionTextFile(const std::vector<PredictionRecord>& predictions, std::int32_t draw);

// "03%2C07%2C12%2C19%2C25%2C31%2309": six reds and the blue, URL-encoded separators.
std::wstring bettingSiteEntry(const PredictionRecord& prediction);

// baseUrl + "/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1&playcode=...&datalist=...", with the
// last 25 predictions of `draw`, newest first. Empty when the list holds none of `draw`.
std::wstring bettingSiteAddress(const std::wstring& baseUrl, const std::vector<PredictionRecord>& predictions,
                                std::int32_t draw);

// The save dialog's default name: "<folder>/<nextDraw>.txt" (the bare name for an empty folder).
// Empty when the result would be longer than exportPathMaxLength.
std::wstring defaultExportPath(const std::wstring& folder, std::int32_t nextDraw);

// Creates or truncates `path` and writes `content` byte for byte (no line-end translation).
// False when the file cannot be opened, written or closed; `error` then holds the errno (EIO
// when the system gave none).
bool writeExportFile(const std::wstring& path, const std::string& content, int* error = nullptr);

// Why a file could not be written, in the user's words, from its errno.
std::wstring writeFailureReason(int error);
