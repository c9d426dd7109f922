#include "core/TicketScore.h"

#include <bit>

CTicketMask ticketMask(const RedNumbers& reds, std::int32_t blue)
{
    CTicketMask mask;
    for (std::int32_t red : reds)
        if (red >= 1 && red <= lottery::redMax)
            mask.reds |= std::uint64_t{1} << red;
    mask.blue = blue;
    return mask;
}

namespace {

template <typename Record>
CTicketMask recordTicket(const Record& record, int firstRed, int blue)
{
    RedNumbers reds{};
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        reds[i] = record[firstRed + i];
    return ticketMask(reds, record[blue]);
}

} // namespace

CTicketMask drawTicket(const DrawRecord& draw)
{
    return recordTicket(draw, record::drawFirstRed, record::drawBlue);
}

CTicketMask predictionTicket(const PredictionRecord& prediction)
{
    return recordTicket(prediction, record::predictionFirstRed, record::predictionBlue);
}

CTicketScore scoreTicket(const CTicketMask& ticket, const CTicketMask& draw)
{
    // A missing blue (0) or one out of range matches nothing, so no record scores above 6 and 1.
    const bool realBlue = draw.blue >= 1 && draw.blue <= lottery::blueMax;
    return {std::popcount(ticket.reds & draw.reds), realBlue && ticket.blue == draw.blue};
}
