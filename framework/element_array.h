// ElementArray<T>: the growable, 0-indexed array behind CPtrArray and
// CStringArray. Indexes out of range are programmer errors (asserted).
#pragma once

#include "framework/win32.h"

#include <cassert>
#include <vector>

template <typename T>
class ElementArray
{
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised (null, empty); shrinking drops the tail.
    void SetSize(int nNewSize) { m_items.resize(nNewSize > 0 ? nNewSize : 0); }

    int Add(const T& item)
    {
        m_items.push_back(item);
        return GetSize() - 1;
    }

    const T& GetAt(int nIndex) const { assert(Valid(nIndex)); return m_items[nIndex]; }
    void SetAt(int nIndex, const T& item) { assert(Valid(nIndex)); m_items[nIndex] = item; }
    T& ElementAt(int nIndex) { assert(Valid(nIndex)); return m_items[nIndex]; }
    const T& operator[](int nIndex) const { return GetAt(nIndex); }
    T& operator[](int nIndex) { return ElementAt(nIndex); }

    void RemoveAt(int nIndex, int nCount = 1)
    {
        assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
    }
    void RemoveAll() { m_items.clear(); }

private:
    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < GetSize(); }

    std::vector<T> m_items;
};
