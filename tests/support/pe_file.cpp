// PeImage (see pe_file.h).
#include "tests/support/pe_file.h"
#include "tests/support/test_files.h"

#include <stddef.h>

// Reads a whole file into memory once and answers questions about it as a PE32 image. The
// constructor checks the headers and collects the section table; after that nothing changes.
// Lookups take an address of the image, find its section, turn it into a file position and go
// through the bounds check of Read, so an address the file does not hold gives a failed read or an
// empty string.
PeImage::PeImage(const std::string& path) : m_bytes(testfiles::ReadBytes(path))
{
    IMAGE_DOS_HEADER dos = {};
    m_bOk = Read(0, &dos) && dos.e_magic == IMAGE_DOS_SIGNATURE &&
            Read(static_cast<DWORD>(dos.e_lfanew), &m_nt) && m_nt.Signature == IMAGE_NT_SIGNATURE &&
            m_nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    // The section table follows the optional header, whose size the file itself states: with
    // e_lfanew 128 and 224 bytes, it starts at 128 + 24 + 224 = 376.
    DWORD pos = static_cast<DWORD>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                m_nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; m_bOk && i < m_nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section = {};
        m_bOk = Read(pos + i * sizeof(section), &section);
        m_sections.push_back(section);
    }
}

const IMAGE_SECTION_HEADER* PeImage::SectionOf(DWORD rva) const
{
    // The raw size counts, not the virtual one: zero-filled memory past it has no bytes in the
    // file.
    for (const IMAGE_SECTION_HEADER& s : m_sections)
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData)
            return &s;
    return nullptr;
}

DWORD PeImage::FileOffset(DWORD rva) const
{
    const IMAGE_SECTION_HEADER* s = SectionOf(rva);
    // With a section at 0x1000 stored at 0x400, address 0x1010 gives 0x410.
    return s ? s->PointerToRawData + (rva - s->VirtualAddress) : static_cast<DWORD>(m_bytes.size());
}

std::string PeImage::StringAt(DWORD rva) const
{
    const DWORD pos = FileOffset(rva);
    const size_t end = pos < m_bytes.size() ? m_bytes.find('\0', pos) : std::string::npos;
    return end == std::string::npos ? std::string() : m_bytes.substr(pos, end - pos);
}

std::vector<std::string> PeImage::ImportedDlls() const
{
    std::vector<std::string> names;
    DWORD rva = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
    IMAGE_IMPORT_DESCRIPTOR entry = {};
    for (; ReadRva(rva, &entry) && entry.Name != 0; rva += sizeof(entry)) {
        std::string name = StringAt(entry.Name);
        if (name.empty())
            return {};
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> PeImage::ImportedFunctions() const
{
    std::vector<std::string> names;
    DWORD rva = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
    IMAGE_IMPORT_DESCRIPTOR entry = {};
    for (; ReadRva(rva, &entry) && entry.Name != 0; rva += sizeof(entry)) {
        // Some linkers leave OriginalFirstThunk zero; FirstThunk then leads to the names.
        DWORD thunk = entry.OriginalFirstThunk ? entry.OriginalFirstThunk : entry.FirstThunk;
        IMAGE_THUNK_DATA32 data = {};
        for (; ReadRva(thunk, &data) && data.u1.AddressOfData != 0; thunk += sizeof(data)) {
            if (IMAGE_SNAP_BY_ORDINAL32(data.u1.Ordinal))
                continue;
            std::string name = StringAt(data.u1.AddressOfData + sizeof(WORD));  // after the hint
            if (name.empty())
                return {};
            names.push_back(name);
        }
    }
    return names;
}
