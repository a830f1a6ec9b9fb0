// CPtrArray: a growable array of untyped pointers, indexed from 0.
// It never owns what the pointers point to: whoever adds them frees them.
#pragma once

#include "framework/win32.h"

#include <cassert>
#include <vector>

class CPtrArray
{
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    // New elements are null; shrinking drops the tail.
    void SetSize(int nNewSize) { m_items.resize(nNewSize > 0 ? nNewSize : 0, nullptr); }

    int Add(void* p)
    {
        m_items.push_back(p);
        return GetSize() - 1;
    }

    void* GetAt(int nIndex) const { assert(Valid(nIndex)); return m_items[nIndex]; }
    void SetAt(int nIndex, void* p) { assert(Valid(nIndex)); m_items[nIndex] = p; }
    void*& ElementAt(int nIndex) { assert(Valid(nIndex)); return m_items[nIndex]; }
    void* operator[](int nIndex) const { return GetAt(nIndex); }
    void*& operator[](int nIndex) { return ElementAt(nIndex); }

    void RemoveAt(int nIndex, int nCount = 1)
    {
        assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
    }
    void RemoveAll() { m_items.clear(); }

private:
    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < GetSize(); }

    std::vector<void*> m_items;
};
