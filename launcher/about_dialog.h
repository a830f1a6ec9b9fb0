// AboutDialog: the About box (dialog template 100), opened from the
// launcher window's system menu. It shows the icon, the product line, the
// program version and two lines of text; OK, Enter, Escape and the close
// box end it through the framework's own handling.
#pragma once

#include "framework/win32.h"
#include "framework/c_dialog.h"

class AboutDialog : public CDialog
{
public:
    AboutDialog();
    ~AboutDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
