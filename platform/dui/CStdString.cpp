/*
 * Wraps a std::wstring so that a null text pointer acts as an empty string in construction,
 * assignment, appending and comparison. The pointer-taking constructors, assignments and appends
 * go through Assign and Append, which hold the null checks, while Format rebuilds the text from a
 * printf-style pattern.
 */
#include "platform/dui/CStdString.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

CStdString::CStdString(LPCTSTR text)
{
    Assign(text);
}

CStdString::CStdString(LPCTSTR text, int length)
{
    Assign(text, length);
}

CStdString::CStdString(const std::wstring& text) : m_text(text) {}

TCHAR CStdString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_text[static_cast<std::size_t>(index)];
}

void CStdString::Assign(LPCTSTR text, int length)
{
    if (text == nullptr) {
        m_text.clear();
        return;
    }
    // wcsnlen stops at the terminator, so a length beyond the end takes just the text: L"abc" with
    // 10 gives 3 characters.
    if (length < 0)
        m_text.assign(text);
    else
        m_text.assign(text, wcsnlen(text, static_cast<std::size_t>(length)));
}

void CStdString::Append(LPCTSTR text)
{
    if (text != nullptr)
        m_text.append(text);
}

CStdString& CStdString::operator=(LPCTSTR text)
{
    Assign(text);
    return *this;
}

CStdString& CStdString::operator+=(LPCTSTR text)
{
    Append(text);
    return *this;
}

CStdString& CStdString::operator+=(TCHAR ch)
{
    m_text.push_back(ch);
    return *this;
}

CStdString CStdString::operator+(LPCTSTR text) const
{
    CStdString result(*this);
    result.Append(text);
    return result;
}

int CStdString::Compare(LPCTSTR text) const
{
    return m_text.compare(text == nullptr ? L"" : text);
}

int CStdString::Format(LPCTSTR fmt, ...)
{
    m_text.clear();
    if (fmt == nullptr)
        return 0;
    // vswprintf reports a short buffer and a bad format alike (-1): grow a few times, then give up.
    std::vector<wchar_t> buffer(256);
    // The buffer doubles from 256 to 524288 characters over the attempts, so the longest result is
    // 524287 characters plus the terminator.
    for (int attempt = 0; attempt < 12; ++attempt) {
        va_list args;
        // vswprintf uses up the argument list, so each attempt starts it afresh.
        va_start(args, fmt);
        const int n = vswprintf(buffer.data(), buffer.size(), fmt, args);
        va_end(args);
        if (n >= 0) {
            m_text.assign(buffer.data(), static_cast<std::size_t>(n));
            return n;
        }
        buffer.resize(buffer.size() * 2);
    }
    return -1;
}
