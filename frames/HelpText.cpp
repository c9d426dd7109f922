// The fixed question-and-answer text of the help window.
#include "frames/HelpText.h"

namespace {
// Eleven lines, each ended by CR LF, then seven more CR LF so the label ends in empty lines.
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
    L"\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
} // namespace

const wchar_t* helpQuestionsAndAnswers()
{
    return kQuestionsAndAnswers;
}
