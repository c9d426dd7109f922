/*
 * Shows a modal Qt message box with a single OK button, its icon chosen from the type's bits.
 */
#include "platform/win/MessageBox.h"

#include "platform/win/Application.h"
#include "platform/win/internal/CWindowHandle.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon iconOf(UINT type)
{
    // The mask isolates the icon bits, so button flags in the low four bits do not matter; 0x20
    // matches no case and shows no icon.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    ensureApplication();
    QMessageBox box(iconOf(type), QString::fromWCharArray(caption != nullptr ? caption : L""),
                    QString::fromWCharArray(text != nullptr ? text : L""), QMessageBox::Ok,
                    win::hostWidget(owner));
    box.exec();
    return IDOK;
}
