/*
 * Makes the layout's canvas control, testing for null before wcscmp reads the name.
 */
#include "canvas/CDialogBuilderCallbackEx.h"

#include "canvas/CCanvasUI.h"

#include <cwchar>

CControlUI* CDialogBuilderCallbackEx::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass == nullptr || std::wcscmp(pstrClass, L"Canvas") != 0)
        return nullptr;
    return new CCanvasUI;
}
