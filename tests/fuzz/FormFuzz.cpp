// libFuzzer target for the data server's upload form parser: any bytes, no crash, and every
// accepted form holds only what the store may take.
#include "core/LotteryRules.h"
#include "dataserver/store/UploadForm.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<CUploadForm> form = parseUploadForm(body, &problem);
    if (!form)
        return 0;
    // What the parser lets through must be valid; anything else is a bug worth a crash.
    if (body.size() > maxUploadBodyBytes || !isRealDay(form->day) || form->entries.empty() ||
        form->entries.size() > maxUploadEntries)
        std::abort();
    for (const auto& entry : form->entries)
        if (numbersProblem({entry[0], entry[1], entry[2], entry[3], entry[4], entry[5]}, entry[6]))
            std::abort();
    return 0;
}
