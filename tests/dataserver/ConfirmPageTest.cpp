// The betting site's order page of a local run, in a real browser and against hostile input.
#include "TestDataServer.h"

#include "dataserver/service/Pages.h"
#include "tests/support/HeadlessChromium.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// The hand-off address for two predictions, newest first, as the program builds it.
const std::string handOff = "/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1&playcode=001-00-01|001-00-01"
                            "&datalist=03%2C07%2C12%2C19%2C25%2C31%2309|01%2C02%2C03%2C04%2C05%2C06%2316";

// The server builds the page from the hand-off address, Chromium loads it, and the checks search
// the DOM text it gives back. A data-ticket value is the decoded ticket: %2C has become a comma
// and %23 the # before the last number.
TEST(ConfirmPage, BrowserListsTheHandedOffTickets)
{
    const CHeadlessChromium chromium;
    if (!chromium.Installed())
        GTEST_SKIP() << "chromium is not installed";
    CTestDataServer server;
    server.Start();
    const std::string dom = chromium.DumpDom(server.BaseUrl() + handOff);
    // Stops on an empty DOM, because the check below that nothing was rejected would pass on it.
    ASSERT_FALSE(dom.empty()) << "chromium gave no page";
    EXPECT_NE(dom.find("data-ticket=\"03,07,12,19,25,31#09\""), std::string::npos) << dom;
    EXPECT_NE(dom.find("data-ticket=\"01,02,03,04,05,06#16\""), std::string::npos);
    EXPECT_LT(dom.find("03,07,12,19,25,31#09"), dom.find("01,02,03,04,05,06#16")); // in the address's order
    EXPECT_NE(dom.find("有效号码 2 注"), std::string::npos);
    EXPECT_EQ(dom.find("已拒绝"), std::string::npos);
}

// Play codes and tickets are lists split at | and paired by position. The second ticket is well
// formed and goes with 001-00-01. The first and fourth are markup, and the third holds 34 where
// red balls end at 33, so one ticket is listed and three are refused.
TEST(ConfirmPage, HostileValuesAreEscapedOrRejected)
{
    CTestDataServer server;
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    const std::string hostile =
        "/shuangseqiu/confirm.html?n=ssq&multi=%3Cb%3E"
        "&playcode=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E|001-00-01|x"
        "&datalist=%3Cscript%3Ealert(1)%3C%2Fscript%3E|03%2C07%2C12%2C19%2C25%2C31%2309"
        "|03%2C07%2C12%2C19%2C25%2C34%2309|%22onmouseover%3D%22x";
    const auto response = client.Get(hostile.c_str());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    const std::string& page = response->body;
    // Words such as onerror and 25,34 would survive escaping, so their absence shows that refused
    // values are not echoed even in escaped form.
    for (const char* raw : {"<script", "<img", "onerror", "onmouseover", "alert", "<b>", "25,34"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    EXPECT_NE(page.find("data-ticket=\"03,07,12,19,25,31#09\""), std::string::npos);
    EXPECT_NE(page.find("001-00-01（单式）"), std::string::npos);
    EXPECT_EQ(page.find("未知玩法"), std::string::npos); // the valid ticket's play code is the 2nd
    std::size_t rejected = 0;
    // Going on from at + 1 steps past the match just counted; from at itself the same one would be
    // found forever.
    for (std::size_t at = page.find("已拒绝"); at != std::string::npos; at = page.find("已拒绝", at + 1))
        ++rejected;
    EXPECT_EQ(rejected, 3u);
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(response->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(response->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
}

TEST(ConfirmPage, PlayCodeAndTextsAreEscaped)
{
    // The & has to be escaped once: replacing it after the other characters would turn &lt; into
    // &amp;lt;.
    EXPECT_EQ(htmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    // The ticket is valid here, so what is tested is the play code alone: it is reported as
    // unknown, and its quote never appears raw.
    const std::string page = confirmPage("9\"9-<>-00", "01,02,03,04,05,06#07", "1");
    EXPECT_EQ(page.find("9\"9"), std::string::npos);
    EXPECT_NE(page.find("未知玩法"), std::string::npos);
    EXPECT_NE(confirmPage("", "", "").find("没有收到任何号码"), std::string::npos); // an empty order says so
}

TEST(ConfirmPage, DonationPageIsServed)
{
    CTestDataServer server;
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    const auto response = client.Get("/donate.html");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_NE(response->body.find("<html lang=\"zh-CN\">"), std::string::npos);
    EXPECT_NE(response->body.find("资助"), std::string::npos);
}

} // namespace
