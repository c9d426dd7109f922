// The program's module: path, bitmap resources, functions by name, COM.
#include "platform/win/Module.h"

#include "platform/win/Window.h"
#include "platform/win/internal/GdiObjects.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>

struct CModuleHandle {
    int id;
};

namespace {

// A module handle is the address of one of these two objects, and GetProcAddress compares by
// address.
CModuleHandle programModule{1};
CModuleHandle windowModule{2};

struct CBitmapResource {
    const void* data;
    std::size_t size;
};

std::map<int, CBitmapResource>& bitmapResources()
{
    static auto* table = new std::map<int, CBitmapResource>();
    return *table;
}

bool equalsIgnoringCase(LPCWSTR a, LPCWSTR b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b)))
            return false;
    // The loop stops where the shorter name ends; the names match only if both end there, so
    // "USER32" differs from "USER32.DLL".
    return *a == *b;
}

// The depth a BMP file declares (biBitCount), or 32 when it is not a BMP.
int bmpDepth(const QByteArray& bytes)
{
    // The depth sits in bytes 28 and 29, low byte first, hence the minimum of 30 bytes: 0x18, 0x00
    // gives 24.
    if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M')
        return 32;
    return static_cast<unsigned char>(bytes[28]) | (static_cast<unsigned char>(bytes[29]) << 8);
}

// A registered bitmap wins over the Qt resource of the same number. An empty array means neither
// exists.
QByteArray resourceBytes(int number)
{
    auto it = bitmapResources().find(number);
    if (it != bitmapResources().end())
        return QByteArray(static_cast<const char*>(it->second.data), static_cast<qsizetype>(it->second.size));
    QFile file(QStringLiteral(":/bitmaps/%1.bmp").arg(number));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

DWORD GetModuleFileName(HMODULE, LPWSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        buffer[0] = 0;
        return 0;
    }
    const std::wstring path = self.wstring();
    // The terminator needs room too: a 10-character path with size 10 is cut to 9 characters plus
    // the terminator, and 10 is returned.
    if (path.size() + 1 > size) {
        path.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandle(LPCWSTR name)
{
    if (name == nullptr)
        return &programModule;
    if (equalsIgnoringCase(name, L"USER32.DLL") || equalsIgnoringCase(name, L"USER32"))
        return &windowModule;
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // An ordinal packed into the pointer is not text, so it is ruled out before std::string reads
    // it.
    if (module != &windowModule || name == nullptr || IS_INTRESOURCE(name))
        return nullptr;
    if (std::string(name) == "SetLayeredWindowAttributes")
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    return nullptr;
}

HBITMAP LoadBitmap(HINSTANCE, LPCWSTR name)
{
    // Here the opposite holds: the pointer must carry a number, and a real string is refused.
    if (name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const QByteArray bytes = resourceBytes(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    if (bytes.isEmpty())
        return nullptr;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return nullptr;
    // The depth comes from the file's bytes because adoptBitmap converts the pixels to 32 bits.
    return gdi::adoptBitmap(std::move(image), bmpDepth(bytes));
}

void registerBitmapResource(int number, const void* bmpData, std::size_t size)
{
    bitmapResources()[number] = CBitmapResource{bmpData, size};
}

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

void CoUninitialize() {}
