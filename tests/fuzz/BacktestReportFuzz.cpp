// libFuzzer target for the backtest report reader that publish-backtest trusts: any bytes, no
// crash, and an accepted report reads back as itself once written again.
#include "backtest/ReportJson.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<CBacktestReport> report = reportFromJson(text);
    if (!report)
        return 0;
    const std::string written = reportToJson(*report);
    const std::optional<CBacktestReport> again = reportFromJson(written);
    if (!again || reportToJson(*again) != written)
        std::abort();
    return 0;
}
