// The entry point of Velmora.exe: everything else lives in the library.
#include "app/launcher_app.h"
#include "framework/shipped_program.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // Naming the application object here also links it in from the library.
    if (AfxGetApp() != &theApp)
        return -1;
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
