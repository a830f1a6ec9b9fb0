#!/usr/bin/env python3
"""Fails when a shipped program imports a function that Windows XP SP3 lacks.

Windows refuses to start a program with an import its DLLs do not export,
before the program's first line runs; Wine exports everything, so only the
import table shows it. This reads the import tables of the programs named on
the command line and judges every imported function:

- functions of the system DLLs: the Win32 headers declare a function only for
  the Windows versions that have it, so a file that takes the address of every
  import, compiled with _WIN32_WINNT=0x0501 (XP) and NTDDI_WINXPSP3, names
  each one XP lacks. NEWER_THAN_XP lists what the headers declare for XP
  although XP does not have it.
- functions of the C runtime (msvcrt.dll): its headers do not depend on the
  Windows version, so each import must be in XP_MSVCRT, functions that the
  msvcrt.dll of Windows XP SP3 exports.

Usage: xp_imports.py --cc C_COMPILER PROGRAM.exe...
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

# The headers that declare the functions of each system DLL.
HEADERS = {
    'kernel32.dll': ['windows.h'],
    'user32.dll': ['windows.h'],
    'gdi32.dll': ['windows.h'],
    'advapi32.dll': ['windows.h', 'wincrypt.h'],
    'version.dll': ['windows.h'],
    'comdlg32.dll': ['windows.h', 'commdlg.h'],
    'comctl32.dll': ['windows.h', 'commctrl.h'],
    'shell32.dll': ['windows.h', 'shellapi.h', 'shlobj.h'],
    'shlwapi.dll': ['windows.h', 'shlwapi.h'],
    'ole32.dll': ['windows.h', 'objbase.h'],
    'oleaut32.dll': ['windows.h', 'oleauto.h'],
}

XP_DEFINES = ['-DWINVER=0x0501', '-D_WIN32_WINNT=0x0501', '-DNTDDI_VERSION=0x05010300',
              '-D_WIN32_IE=0x0600', '-DNOMINMAX', '-DSTRICT']

# Declared by the headers for _WIN32_WINNT=0x0501 although 32-bit Windows XP
# SP3 does not have them (first Windows that does; "XP x64" is NT 5.2).
NEWER_THAN_XP = {
    'CoRegisterInitializeSpy': 'Vista', 'CoRevokeInitializeSpy': 'Vista',
    'CreateRemoteThreadEx': '7',
    'FindFirstStreamW': 'Vista', 'FindNextStreamW': 'Vista',
    'GetConsoleHistoryInfo': 'Vista',
    'GetConsoleScreenBufferInfoEx': 'Vista', 'SetConsoleScreenBufferInfoEx': 'Vista',
    'GetCurrentConsoleFontEx': 'Vista', 'SetCurrentConsoleFontEx': 'Vista',
    'GetCurrentProcessorNumber': 'Vista',
    'GetLargePageMinimum': 'Vista',
    'GetProcessWorkingSetSizeEx': 'Vista', 'SetProcessWorkingSetSizeEx': 'Vista',
    'GetSystemFileCacheSize': 'Vista',
    'GetSystemTimePreciseAsFileTime': '8',
    'GetThreadErrorMode': '7', 'SetThreadErrorMode': '7',
    'GetThreadId': 'Vista',
    'RaiseFailFastException': '7',
    'RegDeleteKeyExA': 'Vista (XP x64)', 'RegDeleteKeyExW': 'Vista (XP x64)',
    'RegGetValueA': 'Vista (XP x64)', 'RegGetValueW': 'Vista (XP x64)',
    'ReOpenFile': 'Vista',
    'SetThreadStackGuarantee': 'Vista (XP x64)',
    'ShutdownBlockReasonCreate': 'Vista', 'ShutdownBlockReasonDestroy': 'Vista',
    'ShutdownBlockReasonQuery': 'Vista',
}

# Exported by msvcrt.dll of Windows XP SP3: the start-up and exit of the
# runtime, the C90 library and the Microsoft functions of the same age. The
# later msvcrt.dll of Vista and newer adds, among others, the *_s functions,
# _get_* and _set_* accessors and the *_l locale forms: those are not here.
XP_MSVCRT = set('''
    __argc __argv __wargv __initenv __winitenv __mb_cur_max _iob _environ _fmode _commode
    _acmdln _wcmdln _pctype _ctype __badioinfo __pioinfo
    __getmainargs __wgetmainargs __set_app_type __setusermatherr
    __p___argc __p___argv __p___wargv __p__acmdln __p__wcmdln __p__commode __p__fmode
    __p__environ __p__wenviron
    _initterm _cexit _c_exit _exit _amsg_exit _onexit __dllonexit _lock _unlock
    _XcptFilter _except_handler3 _setjmp _setjmp3 _longjmp _purecall
    _fpreset _controlfp _control87 _clearfp _statusfp _errno __doserrno _assert
    _beginthread _beginthreadex _endthread _endthreadex
    _open _wopen _close _read _write _lseek _lseeki64 _commit _locking _isatty _fileno _setmode
    _get_osfhandle _open_osfhandle _dup _dup2 _access _waccess _chmod _unlink _wunlink
    _stat _wstat _fstat _stati64 _fstati64 _getcwd _wgetcwd _chdir _mkdir _rmdir
    _fdopen _wfopen _wfdopen _fsopen _flushall _getpid _putenv _wputenv _wgetenv
    _strdup _wcsdup _stricmp _strnicmp _strcmpi _wcsicmp _wcsnicmp _strlwr _strupr
    _wcslwr _wcsupr _strrev _strset _strnset
    _snprintf _vsnprintf _snwprintf _vsnwprintf _scprintf _vscprintf
    _itoa _ltoa _ultoa _i64toa _ui64toa _itow _ltow _ultow _atoi64 _wtoi _wtol _wtoi64
    _ecvt _fcvt _gcvt _isnan _finite _hypot _copysign _logb _nextafter
    _setmbcp _getmbcp _ismbblead _ismbbtrail _ismbslead _ismbstrail _mbbtombc _mbctombb
    _mbschr _mbsrchr _mbsstr _mbscmp _mbsicmp _mbsncmp _mbsnicmp _mbsnbcmp _mbsnbicmp
    _mbslen _mbstrlen _mbslwr _mbsupr _mbsinc _mbsdec _mbsninc _mbsnextc _mbclen
    _mbccpy _mbscpy _mbscat _mbsncpy _mbsnbcpy _mbsncat _mbsnbcat _mbsspn _mbscspn
    _mbspbrk _mbstok _mbsrev _mbsset _mbsnbcnt _mbsnccnt _mbsdup
    isalnum isalpha iscntrl isdigit isgraph islower isprint ispunct isspace isupper isxdigit
    tolower toupper _tolower _toupper _isctype __isascii __iscsym __iscsymf
    iswalnum iswalpha iswcntrl iswdigit iswgraph iswlower iswprint iswpunct iswspace
    iswupper iswxdigit iswctype towlower towupper
    localeconv setlocale _wsetlocale
    acos asin atan atan2 ceil cos cosh exp fabs floor fmod frexp ldexp log log10 modf pow
    sin sinh sqrt tan tanh
    longjmp raise signal
    clearerr fclose feof ferror fflush fgetc fgetpos fgets fopen fprintf fputc fputs fread
    freopen fscanf fseek fsetpos ftell fwrite getc getchar gets perror printf putc putchar
    puts remove rename rewind scanf setbuf setvbuf sprintf sscanf tmpfile tmpnam ungetc
    vfprintf vprintf vsprintf
    fgetwc fgetws fputwc fputws fwprintf getwc getwchar putwc putwchar swprintf swscanf
    ungetwc vfwprintf vswprintf vwprintf wprintf wscanf fwscanf
    abort abs atexit atof atoi atol bsearch calloc div exit free getenv labs ldiv malloc
    mblen mbstowcs mbtowc qsort rand realloc srand strtod strtol strtoul system wcstombs
    wctomb wcstod wcstol wcstoul
    memchr memcmp memcpy memmove memset strcat strchr strcmp strcoll strcpy strcspn strerror
    strlen strncat strncmp strncpy strpbrk strrchr strspn strstr strtok strxfrm
    wcscat wcschr wcscmp wcscoll wcscpy wcscspn wcslen wcsncat wcsncmp wcsncpy wcspbrk
    wcsrchr wcsspn wcsstr wcstok wcsxfrm
    asctime clock ctime difftime gmtime localtime mktime strftime time wcsftime
'''.split())


class PeError(Exception):
    pass


def read_imports(path):
    """The imports of a PE32 file: a list of (dll, function name or None, ordinal)."""
    with open(path, 'rb') as f:
        data = f.read()

    def unpack(fmt, pos):
        if pos < 0 or pos + struct.calcsize(fmt) > len(data):
            raise PeError(f'{path}: a structure lies outside the file')
        return struct.unpack_from(fmt, data, pos)

    if data[:2] != b'MZ':
        raise PeError(f'{path}: not a PE file')
    nt = unpack('<I', 0x3C)[0]
    if data[nt:nt + 4] != b'PE\0\0':
        raise PeError(f'{path}: not a PE file')
    sections, optional_size = unpack('<H', nt + 6)[0], unpack('<H', nt + 20)[0]
    optional = nt + 24
    if unpack('<H', optional)[0] != 0x10B:
        raise PeError(f'{path}: not a 32-bit image')
    import_rva = unpack('<I', optional + 96 + 8)[0]  # data directory 1
    table = []
    for i in range(sections):
        _, virtual_address, raw_size, raw_pos = unpack('<IIII', optional + optional_size + 40 * i + 8)
        table.append((virtual_address, raw_size, raw_pos))

    def offset(rva):
        for virtual_address, raw_size, raw_pos in table:
            if virtual_address <= rva < virtual_address + raw_size:
                return raw_pos + rva - virtual_address
        raise PeError(f'{path}: address {rva:#x} lies in no section')

    def text(rva):
        start = offset(rva)
        end = data.find(b'\0', start)
        if end < 0:
            raise PeError(f'{path}: a name runs past the end of the file')
        return data[start:end].decode('ascii')

    imports = []
    descriptor = offset(import_rva) if import_rva else None
    while descriptor is not None:
        lookup, _, _, name, address = unpack('<IIIII', descriptor)
        if name == 0:
            break
        dll = text(name)
        thunk = offset(lookup or address)
        while True:
            entry = unpack('<I', thunk)[0]
            if entry == 0:
                break
            if entry & 0x80000000:
                imports.append((dll, None, entry & 0xFFFF))
            else:
                imports.append((dll, text(entry + 2), None))
            thunk += 4
        descriptor += 20
    return imports


def undeclared_for_xp(cc, functions):
    """The functions the headers do not declare for Windows XP SP3.

    One compile takes the address of each; the compiler names every one it
    does not know. GetTickCount (XP) and GetTickCount64 (Vista) are judged
    with them: if the two do not come out that way, the compile tells nothing.
    """
    controls = {'GetTickCount': True, 'GetTickCount64': False}
    probes = [name for name in sorted(functions) if name not in controls] + list(controls)
    headers = []  # windows.h first, as every header expects
    for h in (h for hs in HEADERS.values() for h in hs):
        if h not in headers:
            headers.append(h)
    lines = ['/* Generated by xp_imports.py: the address of every import, as XP SP3 declares it. */']
    lines += [f'#include <{h}>' for h in headers]
    first = len(lines) + 1
    lines += [f'const void *const probe_{i} = (const void *)&{name};' for i, name in enumerate(probes)]
    with tempfile.TemporaryDirectory(dir=os.environ.get('VELMORA_SCRATCH')) as folder:
        source = os.path.join(folder, 'xp_probe.c')
        with open(source, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        run = subprocess.run([cc, '-fsyntax-only', '-fmax-errors=0', *XP_DEFINES, source],
                             capture_output=True, text=True)
    rejected, other = set(), []
    for line in run.stderr.splitlines():
        m = re.match(r'.*xp_probe\.c:(\d+):\d+: error: ', line)
        if m and 0 <= int(m.group(1)) - first < len(probes):
            rejected.add(probes[int(m.group(1)) - first])
        elif ': error: ' in line:
            other.append(line)
    if other or (run.returncode != 0) != bool(rejected) or \
            any((name in rejected) == declared for name, declared in controls.items()):
        raise PeError('the XP SP3 declarations could not be read from the headers:\n' +
                      '\n'.join(run.stderr.splitlines()[:40]))
    return rejected & set(functions)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cc', required=True, help='the C compiler of the build')
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()

    try:
        imports = {path: read_imports(path) for path in args.programs}
        system = {name for entries in imports.values() for dll, name, _ in entries
                  if name and dll.lower() in HEADERS}
        undeclared = undeclared_for_xp(args.cc, system)
    except (OSError, PeError) as e:
        print(f'xp_imports: {e}', file=sys.stderr)
        return 1

    failures = 0
    for path, entries in imports.items():
        program = os.path.basename(path)
        problems = []
        for dll, name, ordinal in entries:
            key = dll.lower()
            if name is None:
                problems.append(f'{dll} ordinal {ordinal}: imported by number, which no header can vouch for')
            elif key == 'msvcrt.dll':
                if name not in XP_MSVCRT:
                    problems.append(f'{dll} {name}: not in the msvcrt.dll of Windows XP SP3 as far as '
                                    'XP_MSVCRT knows (add it there only after checking XP)')
            elif key not in HEADERS:
                problems.append(f'{dll} {name}: not a DLL of Windows that this check knows')
            elif name in NEWER_THAN_XP:
                problems.append(f'{dll} {name}: needs Windows {NEWER_THAN_XP[name]}')
            elif name in undeclared:
                problems.append(f'{dll} {name}: not declared for Windows XP SP3 (_WIN32_WINNT=0x0501): '
                                'needs a newer Windows')
        dlls = len({dll.lower() for dll, _, _ in entries})
        if problems:
            failures += len(problems)
            print(f'{program}: {len(problems)} of {len(entries)} imports are missing from Windows XP SP3:')
            for problem in problems:
                print(f'  {problem}')
        elif not entries:
            failures += 1
            print(f'{program}: no imports found')
        else:
            print(f'{program}: all {len(entries)} imports from {dlls} DLLs are in Windows XP SP3')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
