// CStringArray: a growable array of CString, indexed from 0.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <cassert>
#include <vector>

class CStringArray
{
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    // New elements are empty strings; shrinking drops the tail.
    void SetSize(int nNewSize) { m_items.resize(nNewSize > 0 ? nNewSize : 0); }

    int Add(const CString& str)
    {
        m_items.push_back(str);
        return GetSize() - 1;
    }

    const CString& GetAt(int nIndex) const { assert(Valid(nIndex)); return m_items[nIndex]; }
    void SetAt(int nIndex, const CString& str) { assert(Valid(nIndex)); m_items[nIndex] = str; }
    CString& ElementAt(int nIndex) { assert(Valid(nIndex)); return m_items[nIndex]; }
    const CString& operator[](int nIndex) const { return GetAt(nIndex); }
    CString& operator[](int nIndex) { return ElementAt(nIndex); }

    void RemoveAt(int nIndex, int nCount = 1)
    {
        assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
    }
    void RemoveAll() { m_items.clear(); }

private:
    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < GetSize(); }

    std::vector<CString> m_items;
};
