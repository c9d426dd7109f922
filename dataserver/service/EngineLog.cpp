/*
 * Writes log lines stamped with Beijing time to a replaceable sink, and reduces request targets to
 * text that shows no query values. Lines that may flood pass the throttle first; those admitted
 * take the same path as the rest. Writers hold the sink's lock shared, a change of sink holds it
 * alone.
 */
#include "dataserver/service/internal/EngineLog.h"

#include "dataserver/service/SafeText.h"
#include "dataserver/store/Freshness.h"

#include <ctime>

// Keeps the path and field names but hides values: `/feed?uid=7&x` becomes `/feed?uid=...&x`.
// Everything kept is escaped piece by piece.
std::string loggedTarget(std::string_view target)
{
    const std::size_t question = target.find('?');
    std::string out = escapeForLog(target.substr(0, question));
    if (question == std::string_view::npos)
        return out;
    std::string_view query = target.substr(question + 1);
    char separator = '?';
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        out += separator;
        separator = '&';
        out += escapeForLog(field.substr(0, field.find('=')));
        if (field.find('=') != std::string_view::npos)
            out += "=...";
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    }
    return out;
}

void CEngineLog::SetSink(Sink newSink)
{
    std::unique_lock<std::shared_mutex> lock(sinkMutex);
    sink = std::move(newSink);
}

void CEngineLog::Log(const std::string& line)
{
    // Beijing time with its zone, as status shows times and the draws are held.
    const std::string stamped = beijingTimeText(std::time(nullptr)) + " " + line;
    std::shared_lock<std::shared_mutex> lock(sinkMutex);
    if (sink)
        sink(stamped);
}

void CEngineLog::Throttled(const std::string& kind, const std::string& line)
{
    long leftOut = 0;
    if (throttle.AdmitNow(kind, &leftOut))
        Log(withLeftOut(line, leftOut));
}
