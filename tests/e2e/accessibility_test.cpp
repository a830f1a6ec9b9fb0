// The real launcher through a screen reader's eyes (Active Accessibility, from
// this process as from any other): each button is a push button named by its
// caption and described by its tool's Description; its default action starts
// the tool exactly as a click does, and two at once never click inside a
// box; the help text UI Automation reads is the description; one object per
// button, whose calls fail cleanly once the window is gone; the window is
// named by its title and the hidden label is hidden.
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/screen_reader.h"

#include "tests/support/program_text.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <cstdio>

namespace e2e {
namespace {

const char* const kCaptions[kButtonCount] = {
    "自动备份", "数据恢复", "硬盘自测", "病毒防护", "文件粉碎", "分区演示", "个人空间", "清痕工具",
};

// The object's identity, as COM compares objects: one object gives one
// IUnknown in a client, however often it is handed over.
IUnknown* IdentityOf(IAccessible* pAccessible)
{
    IUnknown* pUnknown = nullptr;
    if (pAccessible)
        pAccessible->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnknown));
    return pUnknown;
}

// What a failed call to an object whose window is gone may say: the
// object, its connection or its server is gone.
bool SaysGone(HRESULT hr)
{
    return hr == CO_E_OBJNOTCONNECTED || hr == RPC_E_DISCONNECTED || hr == E_FAIL ||
           hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) || hr == RPC_E_SERVER_DIED ||
           hr == RPC_E_SERVER_DIED_DNE;
}

class LauncherAccessibility : public ::testing::Test
{
protected:
    void TearDown() override { m_launcher.reset(); }

    ScreenReaderThread m_com;
    Stick m_stick;
    std::unique_ptr<Launcher> m_launcher;
};

TEST_F(LauncherAccessibility, ButtonsArePushButtonsNamedByTheirCaptionsAndDescribedByTheDemoSetup)
{
    // The demo stick's setup.ini, byte for byte (GBK).
    std::string ini = testfiles::ReadBytes(NativePath(E2E_DEMO_DIR) + "\\驱动和软件\\setup.ini");
    ASSERT_FALSE(ini.empty());
    ASSERT_TRUE(m_stick.WriteSetup(ini));
    ASSERT_NO_FATAL_FAILURE(StartLauncher(m_stick, m_launcher));
    const char* const descriptions[kButtonCount] = {
        "自动备份：打开资源管理器",
        "数据恢复：打开注册表编辑器",
        "硬盘自测：打开任务管理器",
        "病毒防护：系统盘上没有安装，改用盘上的演示脚本",
        "文件粉碎：打开记事本",
        "分区演示：显示系统版本",
        "个人空间：打开盘上的个人空间文件夹",
        "清痕工具：没有配置程序，点击时提示找不到",
    };
    const Launcher& l = *m_launcher;
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        Heard heard = Hear(l.Item(kFirstButton + k));
        ASSERT_EQ(heard.hrObject, S_OK);
        EXPECT_EQ(heard.hrName, S_OK);
        EXPECT_EQ(heard.name, kCaptions[k]);
        EXPECT_EQ(heard.hrDescription, S_OK);
        EXPECT_EQ(heard.description, descriptions[k]);
        // UI Automation (Narrator) reads the help text.
        EXPECT_EQ(heard.hrHelp, S_OK);
        EXPECT_EQ(heard.help, descriptions[k]);
        EXPECT_EQ(heard.nRole, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(heard.hrDefaultAction, S_OK);
        EXPECT_FALSE(heard.defaultAction.empty());
        EXPECT_EQ(heard.hWnd, l.Item(kFirstButton + k));
        EXPECT_FALSE(heard.nState & STATE_SYSTEM_INVISIBLE);
        EXPECT_TRUE(heard.nState & STATE_SYSTEM_FOCUSABLE);
    }
    // The first button has the focus, and the system's object says so.
    EXPECT_TRUE(Hear(l.Item(kFirstButton)).nState & STATE_SYSTEM_FOCUSED);

    Heard window = Hear(l.Window());
    EXPECT_EQ(window.hrName, S_OK);
    EXPECT_EQ(window.name, kTitle);
    // The label and the template's OK and Cancel are there as hidden
    // controls are, with nothing to say.
    for (int nID : { IDOK, IDCANCEL, 1008 }) {
        SCOPED_TRACE(nID);
        Heard hidden = Hear(l.Item(nID));
        ASSERT_EQ(hidden.hrObject, S_OK);
        EXPECT_TRUE(hidden.nState & STATE_SYSTEM_INVISIBLE);
    }
    EXPECT_EQ(Hear(l.Item(1008)).name, "");
}

TEST_F(LauncherAccessibility, DefaultActionStartsTheToolAsAClickDoesAndNothingWhileABoxIsOpen)
{
    std::string tool = m_stick.PlaceTool("tools\\Marker.exe", E2E_MARKER_EXE);
    ASSERT_FALSE(tool.empty());
    // Tools_3 has no Description; Tools_5 is not configured.
    ASSERT_TRUE(m_stick.WriteSetup("[Tools_3]\r\nPath=tools\\Marker.exe\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartLauncher(m_stick, m_launcher));
    const Launcher& l = *m_launcher;
    Heard heard = Hear(l.Item(kFirstButton + 2));
    EXPECT_EQ(heard.name, kCaptions[2]);
    EXPECT_EQ(heard.hrDescription, S_FALSE) << "no Description, no description";
    EXPECT_EQ(heard.description, "");
    EXPECT_EQ(heard.hrHelp, S_FALSE);
    EXPECT_EQ(heard.help, "");

    // The tool starts in its folder, without arguments, and the button has
    // the focus, as after a click.
    ASSERT_EQ(DoDefaultAction(l.Item(kFirstButton + 2)), S_OK);
    std::vector<ToolRun> runs = WaitForToolRuns(tool, 1, 10000);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, m_stick.Dir() + "\\tools");
    EXPECT_EQ(runs[0].Arguments(), "");
    EXPECT_TRUE(WaitFor([&] { return l.Focus() == l.Item(kFirstButton + 2); }, 3000));

    // An unconfigured button says so in the error box, as a click does.
    ASSERT_EQ(DoDefaultAction(l.Item(kFirstButton + 4)), S_OK);
    DialogSeen box = WaitForDialog(l.Pid(), kNotFoundCaption, 5000);
    ASSERT_NE(box.hWnd, nullptr) << "no box captioned " << kNotFoundCaption;
    EXPECT_EQ(box.text, kNotFound);
    // While the box is open the window takes no click, and no default
    // action either.
    EXPECT_EQ(DoDefaultAction(l.Item(kFirstButton + 2)), E_FAIL);
    ASSERT_TRUE(AnswerDialog(box, IDOK));
    EXPECT_EQ(ToolRuns(tool).size(), 1u) << "the tool started while the box was open";
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 2000));

    // A second activation starts a second copy.
    ASSERT_EQ(DoDefaultAction(l.Item(kFirstButton + 2)), S_OK);
    EXPECT_EQ(WaitForToolRuns(tool, 2, 10000).size(), 2u);
}

// ---- UI Automation, what Narrator reads ----
//
// mingw-w64's headers do not declare the client's interfaces: the slots
// below are those of the system's own declarations, in their order, and
// only the marked ones are ever called.
namespace uia {

const CLSID kClsidCUIAutomation = { 0xff48dba4, 0x60ef, 0x4201, { 0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e } };
const IID kIidIUIAutomation = { 0x30cbe57d, 0xd9d0, 0x452a, { 0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee } };
const IID kIidInvokePattern = { 0xfb377fbe, 0x8ea6, 0x46d5, { 0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59 } };
const LONG kInvokePatternId = 10000;
const LONG kControlTypePropertyId = 30003;
const LONG kNamePropertyId = 30005;
const LONG kHelpTextPropertyId = 30013;
const LONG kButtonControlTypeId = 50000;

struct Element : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(void*, void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(void*, void*, void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(void*, void*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(LONG propertyId, VARIANT* pValue) = 0;  // called
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(LONG, BOOL, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(LONG, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(LONG, BOOL, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(LONG patternId, REFIID riid, void** ppv) = 0;  // called
};

struct Automation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND hWnd, Element** ppElement) = 0;  // called
};

struct InvokePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;  // called
};

// A text property as program text (GBK), "" when it has none.
std::string Text(Element* pElement, LONG propertyId)
{
    VARIANT v;
    ::VariantInit(&v);
    std::string text;
    if (SUCCEEDED(pElement->GetCurrentPropertyValue(propertyId, &v)) && v.vt == VT_BSTR && v.bstrVal)
        text = Gbk(v.bstrVal);
    ::VariantClear(&v);
    return text;
}

LONG Number(Element* pElement, LONG propertyId)
{
    VARIANT v;
    ::VariantInit(&v);
    LONG n = -1;
    if (SUCCEEDED(pElement->GetCurrentPropertyValue(propertyId, &v)) && v.vt == VT_I4)
        n = v.lVal;
    ::VariantClear(&v);
    return n;
}

} // namespace uia

// What Narrator reads from the launcher's buttons through UI Automation,
// which builds them from the buttons' Active Accessibility: each is a
// button named by its caption, its tool's Description is its help text,
// and invoking it starts the tool as a click does. Wine 8 has no UI
// Automation client; Windows has it from 7 on (and on XP and Vista with
// their platform update).
TEST_F(LauncherAccessibility, UiAutomationReadsEachButtonsNameHelpTextAndTypeAndInvokesIt)
{
    uia::Automation* pAutomation = nullptr;
    const HRESULT hr = ::CoCreateInstance(uia::kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                          uia::kIidIUIAutomation, reinterpret_cast<void**>(&pAutomation));
    if (hr == REGDB_E_CLASSNOTREG)
        GTEST_SKIP() << "this system has no UI Automation client (CUIAutomation is not registered)";
    ASSERT_EQ(S_OK, hr) << "CoCreateInstance(CUIAutomation)";
    std::string tool = m_stick.PlaceTool("tools\\Marker.exe", E2E_MARKER_EXE);
    ASSERT_FALSE(tool.empty());
    ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nPath=tools\\Marker.exe\r\nDescription=自动备份：备份盘上的文件\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartLauncher(m_stick, m_launcher));
    const Launcher& l = *m_launcher;
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        uia::Element* pElement = nullptr;
        ASSERT_EQ(S_OK, pAutomation->ElementFromHandle(l.Item(kFirstButton + k), &pElement));
        ASSERT_NE(nullptr, pElement);
        const std::string name = uia::Text(pElement, uia::kNamePropertyId);
        const std::string help = uia::Text(pElement, uia::kHelpTextPropertyId);
        const LONG type = uia::Number(pElement, uia::kControlTypePropertyId);
        printf("[   SEEN   ] UI Automation, button %d: name \"%s\", help text \"%s\", control type %ld\n", k + 1,
               name.c_str(), help.c_str(), type);
        EXPECT_EQ(kCaptions[k], name);
        EXPECT_EQ(uia::kButtonControlTypeId, type);
        if (k == 0) {
            EXPECT_EQ("自动备份：备份盘上的文件", help) << "the Description does not reach Narrator";
            uia::InvokePattern* pInvoke = nullptr;
            EXPECT_EQ(S_OK, pElement->GetCurrentPatternAs(uia::kInvokePatternId, uia::kIidInvokePattern,
                                                          reinterpret_cast<void**>(&pInvoke)));
            if (pInvoke) {
                EXPECT_EQ(S_OK, pInvoke->Invoke());
                pInvoke->Release();
                std::vector<ToolRun> runs = WaitForToolRuns(tool, 1, 10000);
                ASSERT_EQ(runs.size(), 1u) << "invoking the button started nothing";
                EXPECT_EQ(runs[0].dir, m_stick.Dir() + "\\tools");
            }
        }
        pElement->Release();
    }
    pAutomation->Release();
}

TEST_F(LauncherAccessibility, EachButtonIsOneObjectForItsLifeAndCallsAfterTheWindowIsGoneFailCleanly)
{
    ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nDescription=自动备份：打开资源管理器\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartLauncher(m_stick, m_launcher));
    const Launcher& l = *m_launcher;
    IAccessible* held[kButtonCount] = {};
    IUnknown* identities[kButtonCount] = {};
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        held[k] = ClientObjectOf(l.Item(kFirstButton + k));
        ASSERT_NE(held[k], nullptr);
        identities[k] = IdentityOf(held[k]);
        IAccessible* pAgain = ClientObjectOf(l.Item(kFirstButton + k));
        IUnknown* pAgainIdentity = IdentityOf(pAgain);
        EXPECT_EQ(pAgainIdentity, identities[k]) << "asked twice, the same object";
        for (int other = 0; other < k; ++other)
            EXPECT_NE(identities[other], identities[k]) << "button " << kFirstButton + other;
        if (pAgainIdentity)
            pAgainIdentity->Release();
        if (pAgain)
            pAgain->Release();
    }
    BSTR bstr = nullptr;
    ASSERT_EQ(held[0]->get_accHelp(AccessibleChild(CHILDID_SELF), &bstr), S_OK);
    EXPECT_STREQ(bstr, L"自动备份：打开资源管理器");
    ::SysFreeString(bstr);

    // The launcher ends; the objects are still held here.
    m_launcher.reset();
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        bstr = nullptr;
        HRESULT hr = held[k]->get_accName(AccessibleChild(CHILDID_SELF), &bstr);
        EXPECT_TRUE(SaysGone(hr)) << std::hex << hr;
        EXPECT_EQ(bstr, nullptr);
        hr = held[k]->accDoDefaultAction(AccessibleChild(CHILDID_SELF));
        EXPECT_TRUE(SaysGone(hr)) << std::hex << hr;
        identities[k]->Release();
        held[k]->Release();
    }
}

// The launcher's boxes of the unconfigured button that are open now.
int OpenBoxes(DWORD pid)
{
    int n = 0;
    for (HWND hWnd : VisibleTopWindows()) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hWnd, &owner);
        char szClass[16] = {};
        ::GetClassNameA(hWnd, szClass, sizeof(szClass));
        n += owner == pid && lstrcmpA(szClass, "#32770") == 0 && WindowText(hWnd) == kNotFoundCaption;
    }
    return n;
}

// Screen readers in two processes of their own, started with the object at
// hand, activate the unconfigured button at the same moment, before the
// launcher has handled either click: both calls can pass the check, and the
// second click must not be handled inside the box the first one opened (a
// second box, or a tool started, while the window is disabled).
TEST_F(LauncherAccessibility, TwoActivationsAtOnceNeverHandleAClickWhileTheBoxIsOpen)
{
    ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nDescription=自动备份\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartLauncher(m_stick, m_launcher));
    const Launcher& l = *m_launcher;
    char szButton[16];
    snprintf(szButton, sizeof(szButton), "%lx",
             static_cast<unsigned long>(reinterpret_cast<INT_PTR>(l.Item(kFirstButton + 4))));
    const int nRounds = 12;
    int nBothAccepted = 0;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        SCOPED_TRACE(nRound);
        char szGo[64], szReady[2][64];
        snprintf(szGo, sizeof(szGo), "velmora-e2e-go-%lu-%d", ::GetCurrentProcessId(), nRound);
        HANDLE hGo = ::CreateEventA(nullptr, TRUE, FALSE, szGo);
        HANDLE hReady[2];
        PROCESS_INFORMATION readers[2] = {};
        for (int i = 0; i < 2; ++i) {
            snprintf(szReady[i], sizeof(szReady[i]), "%s-ready-%d", szGo, i);
            hReady[i] = ::CreateEventA(nullptr, TRUE, FALSE, szReady[i]);
            std::string cmd = "\"" + NativePath(E2E_READER_CLIENT_EXE) + "\" " + szButton + " " + szReady[i] + " " + szGo;
            STARTUPINFOA si = {};
            si.cb = sizeof(si);
            ASSERT_TRUE(::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                         &readers[i]));
        }
        EXPECT_EQ(::WaitForMultipleObjects(2, hReady, TRUE, 10000), WAIT_OBJECT_0);
        // A repaint of the whole window keeps the launcher busy for a moment,
        // so that both calls are there before it takes its next message.
        ::RedrawWindow(l.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        ::SetEvent(hGo);
        DWORD dwExit[2] = { STILL_ACTIVE, STILL_ACTIVE };
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(::WaitForSingleObject(readers[i].hProcess, 10000), WAIT_OBJECT_0);
            ::GetExitCodeProcess(readers[i].hProcess, &dwExit[i]);
            ::CloseHandle(readers[i].hThread);
            ::CloseHandle(readers[i].hProcess);
            ::CloseHandle(hReady[i]);
        }
        ::CloseHandle(hGo);
        ASSERT_TRUE(dwExit[0] == 0 || dwExit[1] == 0) << dwExit[0] << " " << dwExit[1];
        nBothAccepted += dwExit[0] == 0 && dwExit[1] == 0;
        DialogSeen box = WaitForDialog(l.Pid(), kNotFoundCaption, 5000);
        ASSERT_NE(box.hWnd, nullptr);
        // The answer is a click, input that comes after both activations'
        // messages: once the box is gone, both have been handled.
        ASSERT_TRUE(AnswerDialog(box, IDOK));
        EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 3000))
            << "a second box opened inside the first";
        EXPECT_EQ(OpenBoxes(l.Pid()), 0);
        // Whatever was left open goes before the next round.
        for (int n = 0; n < 3 && OpenBoxes(l.Pid()) > 0; ++n) {
            DialogSeen left = WaitForDialog(l.Pid(), kNotFoundCaption, 1000);
            if (left.hWnd)
                AnswerDialog(left, IDOK);
        }
        ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 3000));
    }
    // How often the race was run at all: both calls passed the check.
    std::printf("both activations accepted in %d of %d rounds\n", nBothAccepted, nRounds);
}

} // namespace
} // namespace e2e
