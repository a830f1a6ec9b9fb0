// Finding: every kind of sentence StickCheck says about a stick, in one
// table: which kind it is, whether it counts for the exit status, and its
// sentence, the condition that triggers it in a comment above it.
#pragma once

#include <stddef.h>

#include <type_traits>

enum class Finding
{
    // The stick's folder
    NO_LAUNCHER,
    LAUNCHER_CANNOT_RUN,
    DLL_BESIDE_LAUNCHER,
    NO_TOOL_FOLDER,
    TOOL_FOLDER_MISREAD,
    GUIDE_MISREAD,
    // setup.ini as a file
    SETUP_IS_FOLDER,
    NO_SETUP,
    SETUP_UNREADABLE,
    SETUP_BINARY,
    SETUP_ONLY_BACKUP,
    SETUP_ONLY_TEMP,
    LEFTOVER_BACKUP,
    LEFTOVER_TEMP,
    // Sections and keys, as the profile reader sees them
    SECTION_NEVER_READ,
    SECTION_REPEATED,
    HASH_SECTION,
    HASH_KEY,
    KEY_OUTSIDE_SECTION,
    KEY_UNKNOWN,
    KEY_REPEATED_SAME,
    KEY_REPEATED_DIFFERENT,
    // The file's encoding
    BOM_GBK_PATHS,
    BOM_BREAKS,
    BOM_HARMLESS,
    UTF8_PATHS,
    VALUE_SAVED_AS_UTF8,
    CANNOT_TELL_PATHS,
    CANNOT_TELL,
    UTF16_WITHOUT_GBK,
    DESCRIPTION_WITHOUT_GBK,
    SHOWN_IN_OTHER_CODE_PAGE,
    UTF16_HALF_CHARACTER,
    // The buttons as a whole
    NOTHING_CONFIGURED,
    DESCRIPTION_CUT,
    // A value the launcher uses (Path or DefaultPath): the line, [Tools_N], the key first
    VALUE_TOO_LONG,
    VALUE_WILDCARD,
    VALUE_NETWORK,
    VALUE_LEADING_BACKSLASH,
    VALUE_DRIVE_LETTER,
    VALUE_SLASH_WRONG_FOLDER,
    VALUE_SLASH,
    VALUE_VARIABLE,
    VALUE_FULL_WIDTH,
    // DefaultPath in the other view of a 64-bit system drive: button, caption, line first
    SYSTEM32_ONLY_64_BIT,
    SYSNATIVE_ON_32_BIT,
    PROGRAM_FILES_OTHER,
    // What a click on a button does: button, caption first
    BUTTON_NOT_CONFIGURED,
    BUTTON_FILE_MISSING,
    BUTTON_ONLY_ON_THIS_MACHINE,
    TOOL_CANNOT_RUN,
    OPENS_FOLDER,
    NO_PROGRAM,
    NO_EXTENSION,
    // A shortcut a button opens: button, caption, shortcut first
    LINK_UNREADABLE,
    LINK_TARGET_MISSING,
    LINK_TO_STICK,
    LINK_TO_SYSTEM_DRIVE,
    LINK_TO_STICK_DRIVE,
    LINK_TO_THIS_MACHINE,
    LINK_TARGET_CANNOT_RUN,
    // The seal (驱动和软件\seal.sha256): what changed since StickCheck --seal
    SEAL_UNREADABLE,
    SEAL_SETUP_CHANGED,
    SEAL_LAUNCHER_CHANGED,
    SEAL_TOOL_CHANGED,
    SEAL_FILE_CHANGED,
    SEAL_LEFTOVER_TEMP,
    COUNT
};

// A finding counts: what is wrong makes the exit status 1. A note is worth
// knowing but changes no click, and leaves the exit status alone.
enum class Weight { COUNTS, NOTE };

struct FindingRow
{
    Finding nKind;
    Weight nWeight;
    const char* pszFormat;  // printf-style program text: %d (int), %s (text), %c (char)
};

// To add a trap:
//  1. a name in Finding, in the group where its row goes;
//  2. its row here, in the same place: the name, COUNTS (a finding: exit
//     status 1) or NOTE (changes no click), and the sentence, with a
//     comment above it on what triggers it;
//  3. at the check: report.Add<Finding::NAME>(the values of the blanks...).
// The compiler holds the rows to the order of Finding and each Add to the
// blanks of its sentence (%d int, %s C text, %c char). The report lists the
// sentences in the order the checks run, not in the order of this table.
// A sentence says what is wrong, what a click then does and how to mend it;
// a part that varies (a reason, a hint) is a %s that the check fills in.
constexpr FindingRow kFindingRows[] = {
    // -- The stick's folder --
    // The folder has no Velmora.exe.
    { Finding::NO_LAUNCHER, Weight::COUNTS,
      "%s 里没有 %s：启动器不在这个文件夹里，这里的 setup.ini 不会有人用；"
      "请给出 Velmora.exe 所在的文件夹，或把 Velmora.exe 复制到这里。" },
    // Velmora.exe is no program Windows runs; the last %s says why.
    { Finding::LAUNCHER_CANNOT_RUN, Weight::COUNTS,
      "启动器 %s %s" },
    // A *.dll directly beside Velmora.exe (one each); the last %s marks a hidden one.
    { Finding::DLL_BESIDE_LAUNCHER, Weight::COUNTS,
      "Velmora.exe 所在的文件夹里有 DLL 文件 %s\\%s%s：Windows 可能会把这个名字的文件载入从这个文件夹"
      "启动的程序（Velmora.exe、StickCheck.exe 和放在这里的其他程序）；盘插到哪台电脑上，"
      "那台电脑就能往盘上写文件，病毒就常这样随盘传播。除非是您有意放在这里的，它不属于这里，请删掉它。" },
    // No folder 驱动和软件 beside Velmora.exe.
    { Finding::NO_TOOL_FOLDER, Weight::COUNTS,
      "盘上没有文件夹“驱动和软件”（应在 %s）：启动器在那里找 setup.ini，"
      "找不到就每个按钮都提示“%s”；请在 Velmora.exe 旁边建这个文件夹并放入 setup.ini。" },
    // No folder 驱动和软件, but one whose name is it misread by an unpacker
    // (misread_names.h): the name found, how the archive stored it, the code
    // page it was read in, who reads in it; the last %s renames the guide too.
    { Finding::TOOL_FOLDER_MISREAD, Weight::COUNTS,
      "盘上没有文件夹“驱动和软件”，但 Velmora.exe 旁边有文件夹“%s”：这是压缩包里以 %s "
      "保存的名字“驱动和软件”按代码页 %d 读错的样子，%s解压时会这样。启动器找不到 setup.ini，"
      "每个按钮都会提示“%s”；请删掉解压出来的文件，用 7-Zip 重新解压（见 README-FIRST.txt），"
      "或者把这个文件夹改名为“驱动和软件”%s。" },
    // The folder is right, but the guide 制作说明.txt is there only misread.
    { Finding::GUIDE_MISREAD, Weight::NOTE,
      "Velmora.exe 旁边的“%s”是压缩包里以 %s 保存的说明“制作说明.txt”按代码页 %d 读错的名字，"
      "%s解压时会这样；请把它改名为“制作说明.txt”。" },

    // -- setup.ini as a file --
    // setup.ini is a folder.
    { Finding::SETUP_IS_FOLDER, Weight::COUNTS,
      "%s 是文件夹而不是文件：启动器读不到工具表；请删掉这个文件夹，放入 setup.ini 文件。" },
    // 驱动和软件 holds no setup.ini.
    { Finding::NO_SETUP, Weight::COUNTS,
      "文件夹“驱动和软件”里没有 setup.ini：每个按钮都会提示“%s”；"
      "请把工具表 setup.ini 放进 %s。" },
    // setup.ini cannot be read; the second %s is the system's reason.
    { Finding::SETUP_UNREADABLE, Weight::COUNTS,
      "读不了 %s（%s）：启动器也读不到它；请检查文件的权限，或把它重新复制到盘上。" },
    // setup.ini holds control bytes no text has (NUL ...).
    { Finding::SETUP_BINARY, Weight::COUNTS,
      "setup.ini 第 %d 行起有文本文件里不该有的控制字节（例如 NUL）：它不是正常的文本，"
      "启动器可能只读到一部分；请用文本编辑器重新保存，或换成正确的 setup.ini。" },

    // No setup.ini, and the original a stopped --fix-encoding kept as
    // setup.ini.bak; the last %s names its temporary file, if one is left.
    { Finding::SETUP_ONLY_BACKUP, Weight::COUNTS,
      "文件夹“驱动和软件”里没有 setup.ini，只有 %s：它是 StickCheck --fix-encoding 改存前留下的原件，"
      "改存没有做完（盘可能被拔掉了）；每个按钮都会提示“%s”；请把它改名为 setup.ini"
      "（在命令提示符里运行 ren \"%s\" setup.ini），再运行 StickCheck --fix-encoding。%s" },
    // No setup.ini and no backup, only the new text of a stopped --fix-encoding.
    { Finding::SETUP_ONLY_TEMP, Weight::COUNTS,
      "文件夹“驱动和软件”里没有 setup.ini，只有 %s：它是 StickCheck --fix-encoding 写下的 GBK 新文本，"
      "改存没有做完；每个按钮都会提示“%s”；请把它改名为 setup.ini（在命令提示符里运行 ren \"%s\" setup.ini）。" },
    // setup.ini.bak beside a setup.ini still to be rewritten, holding its
    // bytes or their beginning: what a stopped --fix-encoding copied.
    { Finding::LEFTOVER_BACKUP, Weight::NOTE,
      "%s 和 setup.ini 的内容相同（或只是它的开头）：它是一次没有做完的 StickCheck --fix-encoding 留下的副本，"
      "setup.ini 还没有改存；请删掉 %s，再运行 StickCheck --fix-encoding。" },
    // A stk*.tmp beside setup.ini: the new text of a stopped --fix-encoding.
    { Finding::LEFTOVER_TEMP, Weight::NOTE,
      "%s 是一次没有做完的 StickCheck --fix-encoding 留下的临时文件，setup.ini 没有受它影响；请删掉它。" },

    // -- Sections and keys, as the profile reader sees them --
    // A section [Tool...] that is none of [Tools_1] to [Tools_8].
    { Finding::SECTION_NEVER_READ, Weight::COUNTS,
      "第 %d 行的节 [%s] 启动器从不读：按钮只读 [Tools_1] 到 [Tools_8]"
      "（数字前不加 0）；请改成其中一个节名，或删掉它。" },
    // A second section of the same button.
    { Finding::SECTION_REPEATED, Weight::COUNTS,
      "第 %d 行又有一节 [%s]（第 %d 行已有）：启动器只读第一节，这里的值都不起作用；"
      "请把两节合成一节。" },
    // A line "#[...]" inside a section: its keys still belong to the section above.
    { Finding::HASH_SECTION, Weight::COUNTS,
      "第 %d 行“%s”以 # 开头：setup.ini 里 # 不开始注释，这一行也不是节名，"
      "所以它下面的键仍属于上面的节 [%s]；要注释掉一节，请在这一行和它的每个键前加 ;。" },
    // Any other line starting with #: a key nobody reads.
    { Finding::HASH_KEY, Weight::NOTE,
      "第 %d 行“%s”以 # 开头：setup.ini 里 # 不开始注释，这一行被读作一个名叫“%s”的键，"
      "没有谁用它，所以它不起作用；注释要以 ; 开头，请把 # 换成 ;。" },
    // Path, Description or DefaultPath before any section.
    { Finding::KEY_OUTSIDE_SECTION, Weight::COUNTS,
      "第 %d 行的 %s 不在任何节里，启动器不读它；请把它移到它所属的 [Tools_N] 节下。" },
    // A key of a button's section that the launcher never reads; the last %s names slips and the key meant.
    { Finding::KEY_UNKNOWN, Weight::COUNTS,
      "第 %d 行：[%s] 里的键“%s”启动器从不读（它只读 Path、Description 和 "
      "DefaultPath）%s；请改正键名。" },
    // A key given twice in one section, with the same value.
    { Finding::KEY_REPEATED_SAME, Weight::NOTE,
      "第 %d 行：[%s] 里的 %s 又出现一次，和第 %d 行的值一样；启动器只用第 %d 行的，"
      "这一行可以删掉。" },
    // A key given twice in one section, with another value.
    { Finding::KEY_REPEATED_DIFFERENT, Weight::COUNTS,
      "第 %d 行：[%s] 里的 %s 又出现一次（第 %d 行已有）：启动器只用第 %d 行的值"
      "“%s”，这一行的“%s”不起作用；请只留一行 %s，写上要用的值。" },

    // -- The file's encoding --
    // UTF-8 with a mark, but its paths name files only read as GBK; the %s tells of a first section the mark hides.
    { Finding::BOM_GBK_PATHS, Weight::COUNTS,
      "setup.ini 开头有 UTF-8 的字节顺序标记（BOM），它的路径却按 GBK 才找得到文件"
      "（第 %d 行起）%s；--fix-encoding 不会改写它；请在编辑器里把它另存为不带 BOM 的 GBK。" },
    // UTF-8 with a mark that hides the first section or breaks a Chinese path (the two %s say which).
    { Finding::BOM_BREAKS, Weight::COUNTS,
      "setup.ini 以带字节顺序标记（BOM）的 UTF-8 保存：Windows 的启动器按 GBK 读它%s%s；"
      "请运行 StickCheck --fix-encoding 改存为 GBK。" },
    // UTF-8 with a mark, and no path or section it breaks.
    { Finding::BOM_HARMLESS, Weight::NOTE,
      "setup.ini 以带字节顺序标记（BOM）的 UTF-8 保存：启动器按 GBK 读它，说明和注释里的中文会读错，"
      "但不影响点击；以后要写中文路径，请先运行 StickCheck --fix-encoding 改存为 GBK。" },
    // UTF-8 without a mark whose paths name files only read as UTF-8.
    { Finding::UTF8_PATHS, Weight::COUNTS,
      "setup.ini 以 UTF-8 保存：启动器按 GBK 读它，第 %d 行起的中文路径会读错，"
      "按钮找不到文件（按 UTF-8 读才找得到）；请运行 StickCheck --fix-encoding 改存为 GBK。" },
    // A path found only read as UTF-8 in a file whose other paths are GBK
    // (or whose other text is no UTF-8); the %s says which.
    { Finding::VALUE_SAVED_AS_UTF8, Weight::COUNTS,
      "第 %d 行：[Tools_%d] 的 %s 是按 UTF-8 保存的：按 UTF-8 读它才找得到文件，启动器按 GBK 读，找不到；"
      "%s，所以 --fix-encoding 不能把整个文件改存为 GBK；请在编辑器里按 GBK 打开 setup.ini，"
      "重新输入这一行的路径，再按 GBK 保存。" },
    // Reads as GBK and as UTF-8, its paths differ and neither reading finds a file.
    { Finding::CANNOT_TELL_PATHS, Weight::NOTE,
      "setup.ini 没有编码标记，按 GBK 和按 UTF-8 都读得通（第 %d 行起的路径两种读法不同），"
      "而它的路径按哪一种读法都找不到文件，所以分不出它是哪一种：启动器按 GBK 读它；"
      "--fix-encoding 不会改写它。如果它是 UTF-8 保存的，请先把工具放到盘上再运行 "
      "StickCheck --fix-encoding，或在编辑器里把它另存为 GBK。" },
    // Reads as GBK and as UTF-8, and no path holds Chinese.
    { Finding::CANNOT_TELL, Weight::NOTE,
      "setup.ini 没有编码标记，第 %d 行起的文字按 GBK 和按 UTF-8 都读得通，分不出它是哪一种："
      "启动器按 GBK 读它；路径里没有中文，所以这不影响点击（说明和注释里的中文可能读错）；"
      "--fix-encoding 不会改写它；以后要写中文路径，请在编辑器里把它另存为 GBK。" },
    // UTF-16, and a used path holds a character GBK lacks.
    { Finding::UTF16_WITHOUT_GBK, Weight::COUNTS,
      "第 %d 行：[Tools_%d] 的 %s 里有 GBK 中没有的字符（上面显示为 ?）："
      "启动器读 UTF-16 的 setup.ini 没有问题，但它用 GBK 处理路径，这个值找不到文件；"
      "请把文件或文件夹改成只用 GBK 里有的字符的名字。" },
    // UTF-16, and a used Description holds a character GBK lacks.
    { Finding::DESCRIPTION_WITHOUT_GBK, Weight::COUNTS,
      "第 %d 行：[Tools_%d] 的 Description 里有 GBK 中没有的字符（上面显示为 ?）：启动器用 GBK 处理它，"
      "读屏软件念出的说明里这些字符会变成 ?；请换成 GBK 里有的字符。" },
    // A used value that is GBK text shown in another code page (1252, 437)
    // and saved so: the text meant, the code page, and what it breaks.
    { Finding::SHOWN_IN_OTHER_CODE_PAGE, Weight::COUNTS,
      "第 %d 行：[Tools_%d] 的 %s 看来原本是“%s”：这段 GBK 文字在代码页 %d 的编辑器里（如非中文 Windows 的"
      "记事本）显示成了别的字符，又照那样保存了，%s；请把它改回“%s”，并用 GBK（或 Unicode）重新保存 setup.ini。" },
    // UTF-16 of an odd number of bytes.
    { Finding::UTF16_HALF_CHARACTER, Weight::NOTE,
      "setup.ini（UTF-16）的字节数是奇数，最后多出半个字符：文件可能没有复制完整；"
      "启动器略去这半个字符，照样读其余的内容；请对照原件检查文件末尾。" },

    // -- The buttons as a whole --
    // No button has Path or DefaultPath.
    { Finding::NOTHING_CONFIGURED, Weight::COUNTS,
      "setup.ini 里没有哪个按钮设置了 Path 或 DefaultPath：每个按钮都会提示“%s”；"
      "请为要用的按钮填写 [Tools_1] 到 [Tools_8]。" },
    // A Description longer than the launcher reads.
    { Finding::DESCRIPTION_CUT, Weight::NOTE,
      "第 %d 行：[Tools_%d] 的 Description 有 %d 字节，启动器只读到前 1,023 字节；"
      "启动器从不显示说明，所以这不影响点击。" },

    // -- A value the launcher uses (Path or DefaultPath): the line, [Tools_N], the key first --
    // Longer than the launcher reads.
    { Finding::VALUE_TOO_LONG, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 有 %d 字节，启动器只读到前 1,023 字节，路径就不对了；请缩短它。" },
    // Holds * or ?.
    { Finding::VALUE_WILDCARD, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 含有 * 或 ?，启动器不按通配符找文件，这个值永远找不到；"
      "请写出文件的确切名字。" },
    // Starts with two backslashes (a network path); the last %s is what the launcher puts in front.
    { Finding::VALUE_NETWORK, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 以 \\\\ 开头（网络路径）：启动器会在前面加上%s和一个反斜杠，"
      "它永远打不开网络上的文件；请把工具放到盘上，写成相对路径。" },
    // Starts with one backslash.
    { Finding::VALUE_LEADING_BACKSLASH, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 以反斜杠开头：启动器会在前面加上%s和一个反斜杠，"
      "路径里就有两个连着的反斜杠，只有系统把它们当作一个时才找得到；"
      "请去掉开头的反斜杠。" },
    // Starts with a drive letter.
    { Finding::VALUE_DRIVE_LETTER, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 以盘符 %c: 开头：启动器会在前面加上%s和一个反斜杠，"
      "这样的路径永远不存在；请去掉盘符，写成相对于%s的路径。" },
    // Holds / and the tool starts in another folder than its own.
    { Finding::VALUE_SLASH_WRONG_FOLDER, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 里有正斜杠 /：文件找得到，但启动器只在反斜杠处切出工作文件夹，"
      "工具会在 %s 里启动，而不是在它自己的文件夹 %s 里；请把 / 都换成 \\。" },
    // Holds / and names no file found.
    { Finding::VALUE_SLASH, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 里有正斜杠 /：启动器只在反斜杠处切出工作文件夹，"
      "找到文件时工具也不会在它自己的文件夹里启动；请把 / 都换成 \\。" },
    // Holds a %VARIABLE%; the last %s says what to write instead.
    { Finding::VALUE_VARIABLE, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 含有 %s：启动器不展开环境变量，它会去找 %s，这个路径不存在；%s。" },
    // Holds full-width characters and names no file.
    { Finding::VALUE_FULL_WIDTH, Weight::COUNTS,
      "第 %d 行：[%s] 的 %s 里有全角字符：%s（输入法在中文状态下会打出它们）；"
      "路径里只认半角的，请改正。" },

    // -- DefaultPath in the other view of a 64-bit system drive: button, caption, line first --
    // Names a file that only the 64-bit System32 has.
    { Finding::SYSTEM32_ONLY_64_BIT, Weight::COUNTS,
      "按钮 %d（%s）：%sDefaultPath 指向 %s，这个文件只在 64 位的 System32 里"
      "（资源管理器看得到它）；启动器是 32 位程序，在 64 位 Windows 上它看到的 System32 "
      "其实是 SysWOW64，那里没有这个文件，所以点击会显示错误框；请写成 DefaultPath=%s，"
      "并在盘上放一份工具、设置 Path，给没有 Sysnative 的 32 位 Windows 用。" },
    // Goes through Sysnative on a 32-bit Windows.
    { Finding::SYSNATIVE_ON_32_BIT, Weight::COUNTS,
      "按钮 %d（%s）：%sDefaultPath 经过 Sysnative，而 Sysnative 只在 64 位 Windows 上"
      "（给 32 位程序）才有，这台 32 位 Windows 上没有；请在盘上放一份工具并设置 Path。" },
    // Names Program Files where Program Files (x86) has the file, or the other way round.
    { Finding::PROGRAM_FILES_OTHER, Weight::COUNTS,
      "按钮 %d（%s）：%sDefaultPath 指向 %s，它不存在，而本机的 %s 有这个文件"
      "（64 位 Windows 把 32 位程序装在 Program Files (x86) 里，64 位程序和 32 位 Windows "
      "的程序装在 Program Files 里）；请写成 DefaultPath=%s，并在盘上放一份工具、设置 Path，"
      "给另一种 Windows 用。" },

    // -- What a click on a button does: button, caption first --
    // Neither Path nor DefaultPath (the third %s says whether there is a section).
    { Finding::BUTTON_NOT_CONFIGURED, Weight::COUNTS,
      "按钮 %d（%s）没有配置（setup.ini 里%s）：八个按钮总是都显示，点击它会显示错误框“%s”；"
      "请在 [Tools_%d] 里设置 Path（或 DefaultPath）。" },
    // Configured, and neither value names a file.
    { Finding::BUTTON_FILE_MISSING, Weight::COUNTS,
      "按钮 %d（%s）找不到文件：%s；点击时会显示“%s”；请把工具放到盘上或改正路径。" },
    // Only DefaultPath names a file, on this machine's system drive.
    { Finding::BUTTON_ONLY_ON_THIS_MACHINE, Weight::COUNTS,
      "按钮 %d（%s）只是因为本机系统盘上有 %s 才能打开，盘上的 Path %s："
      "在没有装这个程序的电脑上会显示错误框；请把工具放到盘上并设置 Path。" },
    // Opens a program Windows will not run; the last %s says why.
    { Finding::TOOL_CANNOT_RUN, Weight::COUNTS,
      "按钮 %d（%s）打开的 %s %s" },
    // Opens a folder.
    { Finding::OPENS_FOLDER, Weight::COUNTS,
      "按钮 %d（%s）打开的 %s 是文件夹，点击会在文件浏览器里打开它；"
      "如果应当启动程序，请写出程序文件的路径。" },
    // Opens a file of a type no program is associated with here.
    { Finding::NO_PROGRAM, Weight::COUNTS,
      "按钮 %d（%s）打开的 %s 在本机没有能打开它的程序（这种文件类型没有关联）："
      "点击时 Windows 会问用哪个程序打开它；请换成可执行文件，或在要用的电脑上关联这种文件。" },
    // Opens a file without an extension.
    { Finding::NO_EXTENSION, Weight::COUNTS,
      "按钮 %d（%s）打开的 %s 没有扩展名：Windows 不知道它是什么文件，点击时会问用哪个程序"
      "打开它（Wine 会把它当作程序运行）；如果它是程序，请把它改名为 .exe 并改正路径。" },

    // -- A shortcut a button opens: button, caption, shortcut first --
    // The shortcut cannot be read.
    { Finding::LINK_UNREADABLE, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 读不出来（文件坏了或不是快捷方式）：点击时 Windows "
      "会提示打不开它；请让路径直接写工具本身。" },
    // Its target does not exist.
    { Finding::LINK_TARGET_MISSING, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 指向的 %s 不存在：点击时 Windows 会提示快捷方式有问题"
      "（它指向的项目已更改或移动），工具不会启动；请让路径直接写工具本身，不用快捷方式。" },
    // Its target is on the stick, by an absolute path.
    { Finding::LINK_TO_STICK, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 指向 %s：快捷方式里是带盘符的绝对路径，盘换了盘符"
      "（在别的电脑上常常如此）它就找不到目标了；请把 Path 直接写成 %s，不用快捷方式。" },
    // Its target is on this machine's system drive.
    { Finding::LINK_TO_SYSTEM_DRIVE, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 指向本机的 %s：只有装了它、系统盘又是 %s 的电脑才有；"
      "请写成 DefaultPath=%s，并在盘上放一份工具、设置 Path，不用快捷方式。" },
    // Its target is elsewhere on the stick's drive.
    { Finding::LINK_TO_STICK_DRIVE, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 指向 %s：快捷方式里是带盘符的绝对路径，盘换了盘符"
      "它就找不到目标了；请把工具放到 Velmora.exe 所在的文件夹里，让 Path 直接写它。" },
    // Its target is on another drive of this machine.
    { Finding::LINK_TO_THIS_MACHINE, Weight::COUNTS,
      "按钮 %d（%s）打开的快捷方式 %s 指向 %s：这个带盘符的绝对路径只在本机有；"
      "请把工具放到盘上，让 Path 直接写它，不用快捷方式。" },
    // Its target is a program Windows will not run; the last %s says why.
    { Finding::LINK_TARGET_CANNOT_RUN, Weight::COUNTS,
      "按钮 %d（%s）的快捷方式指向的 %s %s" },
    // The seal cannot be read (cut short, changed by hand, no access):
    // path, why.
    { Finding::SEAL_UNREADABLE, Weight::COUNTS,
      "封存文件 %s %s：启动器不会启动盘上的任何工具。请在一台干净的电脑上查明盘上改动了什么，"
      "再用 StickCheck --seal 重新封存。" },
    // setup.ini is not as sealed: path, what happened to it.
    { Finding::SEAL_SETUP_CHANGED, Weight::COUNTS,
      "%s 在封存以后%s：启动器不会启动盘上的任何工具。如果是你改的，请再封存一次（StickCheck --seal）；"
      "否则这个盘插过的电脑上的病毒可能改动了它，请把盘交还给制作它的人。" },
    // The launcher is not as sealed: path, what happened to it, what that
    // does and the mend (the last %s: a launcher gone warns nobody).
    { Finding::SEAL_LAUNCHER_CHANGED, Weight::COUNTS,
      "启动器 %s 在封存以后%s：%s" },
    // A file a button's click depends on is not as sealed: button, caption,
    // path, what happened to it.
    { Finding::SEAL_TOOL_CHANGED, Weight::COUNTS,
      "按钮 %d（%s）：%s 在封存以后%s，启动器不会启动这个工具。如果是你改的，请再封存一次"
      "（StickCheck --seal）；否则这个盘插过的电脑上的病毒可能改动了它，请换回原来的文件。" },
    // Another sealed file (StickCheck.exe) is not as sealed: path, what happened.
    { Finding::SEAL_FILE_CHANGED, Weight::COUNTS,
      "%s 在封存以后%s。如果是你改的，请再封存一次（StickCheck --seal）；否则请换回原来的文件。" },
    // seal.sha256.new that no run holds: the new seal of a stopped --seal.
    { Finding::SEAL_LEFTOVER_TEMP, Weight::NOTE,
      "%s 是一次没有做完的 StickCheck --seal 留下的临时文件：封存没有受它影响，启动器也不读它；"
      "请删掉它（下次运行 StickCheck --seal 时它也会被删掉）。" },
};

constexpr const FindingRow& RowOf(Finding nKind) { return kFindingRows[static_cast<int>(nKind)]; }

// One row for each kind, in the order of Finding, each with a sentence.
constexpr bool RowsInOrder()
{
    if (sizeof(kFindingRows) / sizeof(kFindingRows[0]) != static_cast<size_t>(Finding::COUNT))
        return false;
    for (int n = 0; n < static_cast<int>(Finding::COUNT); ++n)
        if (static_cast<int>(kFindingRows[n].nKind) != n || kFindingRows[n].pszFormat[0] == '\0')
            return false;
    return true;
}
static_assert(RowsInOrder(), "kFindingRows needs one row for each Finding, in the order of Finding");

// The conversion a blank needs for an argument of this type.
template <typename T>
constexpr char ConversionFor()
{
    if constexpr (std::is_same_v<T, int>)
        return 'd';
    else if constexpr (std::is_same_v<T, char>)
        return 'c';
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        return 's';
    else {
        static_assert(sizeof(T) == 0, "a sentence takes int, char and C text only");
        return '\0';
    }
}

// Whether the blanks of a format are exactly these conversions, in order
// ("dss": %d %s %s); %% is no blank.
constexpr bool FormatTakes(const char* pszFormat, const char* pszConversions)
{
    for (const char* p = pszFormat; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '\0')
            return false;
        if (*p == '%')
            continue;
        if (*p != *pszConversions)
            return false;
        ++pszConversions;
    }
    return *pszConversions == '\0';
}
