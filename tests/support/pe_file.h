// A PE32 file as Windows loads it, read from its bytes:
//   PeImage   the headers, the sections, the import list and data at an
//             address of the image
#pragma once

#include "framework/win32.h"

#include <string.h>

#include <string>
#include <vector>

class PeImage
{
public:
    // Reads the file at path (a Windows path); Ok() is false when the file
    // is missing or a header lies outside it.
    explicit PeImage(const std::string& path);

    bool Ok() const { return m_bOk; }
    const IMAGE_NT_HEADERS32& Nt() const { return m_nt; }
    const IMAGE_DATA_DIRECTORY& Directory(int n) const { return m_nt.OptionalHeader.DataDirectory[n]; }
    // The section that holds the byte at a virtual address, or null.
    const IMAGE_SECTION_HEADER* SectionOf(DWORD rva) const;

    // The DLL names of the import directory, or nothing when it cannot be read.
    std::vector<std::string> ImportedDlls() const;
    // The names of the functions imported by name, of every DLL.
    std::vector<std::string> ImportedFunctions() const;

    // The T at a virtual address of the image; false when the file does not
    // hold all of it.
    template <typename T> bool ReadRva(DWORD rva, T* out) const { return Read(FileOffset(rva), out); }

private:
    template <typename T> bool Read(DWORD pos, T* out) const
    {
        if (pos > m_bytes.size() || m_bytes.size() - pos < sizeof(T))
            return false;
        memcpy(out, m_bytes.data() + pos, sizeof(T));
        return true;
    }
    // Where the byte at a virtual address lies in the file; past the end if nowhere.
    DWORD FileOffset(DWORD rva) const;
    std::string StringAt(DWORD rva) const;  // empty when it runs off the file

    std::string m_bytes;
    IMAGE_NT_HEADERS32 m_nt = {};
    std::vector<IMAGE_SECTION_HEADER> m_sections;
    bool m_bOk = false;
};
