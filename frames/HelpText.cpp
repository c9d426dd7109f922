// The fixed question-and-answer text of the help window.
#include "frames/HelpText.h"

namespace {
// Seventeen lines, each ended by CR LF, then seven more CR LF so the label ends in empty lines.
// The fifth answer states the full backtest of the README ("How good are the predictions?"); a
// test holds it to that report's figures and verdict.
constexpr const wchar_t* kQuestionsAndAnswers =
    L"问:软件是免费的吗？\r\n"
    L"答：是的，从14版开始，软件开始免费了。如果您觉得软件对您有帮助，请资助作者的开发。您的任何鼓励我都铭记"
    L"在心。\r\n"
    L"\r\n"
    L"问：软件的预测用了什么原理？\r\n"
    L"答: "
    L"软件使用人工神经网络算法，这是一种模仿人类神经网络的结构和功能的计算模型。通过这种算法回溯历史开奖记录"
    L"，可以挖掘出号码之间隐含的走势规律。\r\n"
    L"\r\n"
    L"问：为什么每次预测的号码都不一样？\r\n"
    L"答：如果您仔细看，您会发现其实有很多红球和蓝球都是重复出现的。软件预测的号码并非必然中奖的号码，而是具"
    L"有更高可能性中大奖的号码。当然，中大奖也需要您个人的运气的配合。\r\n"
    L"\r\n"
    L"问：如何和你取得联系？\r\n"
    L"答：请使用微信扫一扫关注我的公众号，我们可以使用这个平台进行互动。\r\n"
    L"\r\n"
    L"问：预测真的比随机选号准吗？\r\n"
    L"答：不比随机选号准。用真实开奖记录对 3456 期逐期回测，预测每注平均命中红球 1.1043 个，随机选号为 "
    L"36/33 = 1.0909 个；蓝球命中率 6.33%，随机选号为 1/16 = 6.25%，结论是与随机选号无法区分，也没有显示出更高的中"
    L"大奖机会。每期开奖相互独立，完整的回测报告见数据服务器的 /backtest.html 和 README 的“How good are the "
    L"predictions?”一节。\r\n"
    L"\r\n"
    L"问：如何把预测的号码保存下来？\r\n"
    L"答：在主窗口标题栏以外的任意处连续双击十次（此后每次双击），在保存窗口中选好位置，下一期的预测号码即保存为文本文件，"
    L"每行一注；点击“网上投注”则在浏览器中打开投注页面。\r\n"
    L"\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
} // namespace

const wchar_t* helpQuestionsAndAnswers()
{
    return kQuestionsAndAnswers;
}
