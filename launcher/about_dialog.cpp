// AboutDialog (see about_dialog.h).
#include "launcher/about_dialog.h"

#include "res/resource.h"

BEGIN_MESSAGE_MAP(AboutDialog, CDialog)
END_MESSAGE_MAP()

// No parent: the framework gives it the main window as owner.
AboutDialog::AboutDialog() : CDialog(IDD_ABOUTBOX, nullptr) {}

AboutDialog::~AboutDialog() = default;

// The box only shows fixed texts: nothing to exchange.
void AboutDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}
