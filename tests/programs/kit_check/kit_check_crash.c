/* KitCheckCrash: a test that crashes in its first case (see CMakeLists.txt). */
#include <windows.h>
#include <stdio.h>

int main(void)
{
    printf("[==========] Running 1 test from 1 test suite.\n");
    printf("[ RUN      ] KitCheck.Crashes\n");
    fflush(stdout);
    /* An access violation that the compiler cannot see coming. */
    volatile int* volatile nowhere = (int*)(INT_PTR)GetCurrentProcessId();
    nowhere = (int*)((INT_PTR)nowhere & 0);
    *nowhere = 1;
    printf("[       OK ] KitCheck.Crashes (0 ms)\n");
    return 0;
}
