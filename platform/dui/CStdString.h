// The control library's wide-character string.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CStdString {
public:
    CStdString() = default;
    CStdString(LPCTSTR text);             // null is the empty string
    CStdString(LPCTSTR text, int length); // the first length characters (all when length < 0)
    CStdString(const std::wstring& text);

    LPCTSTR GetData() const { return m_text.c_str(); }
    operator LPCTSTR() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // The character at index, or 0 outside the string.
    TCHAR GetAt(int index) const;

    void Assign(LPCTSTR text, int length = -1);
    void Append(LPCTSTR text);
    CStdString& operator=(LPCTSTR text);
    CStdString& operator+=(LPCTSTR text);
    CStdString& operator+=(TCHAR ch);
    CStdString operator+(LPCTSTR text) const;

    // Whole-string, case-sensitive comparisons; a null text equals the empty string.
    int Compare(LPCTSTR text) const;
    bool operator==(LPCTSTR text) const { return Compare(text) == 0; }
    bool operator!=(LPCTSTR text) const { return Compare(text) != 0; }
    bool operator==(const CStdString& other) const { return m_text == other.m_text; }
    bool operator!=(const CStdString& other) const { return m_text != other.m_text; }
    bool operator<(const CStdString& other) const { return m_text < other.m_text; }

    // Replaces the text with swprintf(fmt, ...) and returns its length. The rules are the C
    // library's: %d, %02d, %ls for a wide string (a plain %s expects a narrow one). On a
    // formatting error the string is empty and -1 is returned.
    int Format(LPCTSTR fmt, ...);

private:
    std::wstring m_text;
};
