/* KitCheckCrash: a test that crashes in its first case (see CMakeLists.txt). */
#include <windows.h>
#include <stdio.h>

int main(void)
{
    printf("[==========] Running 1 test from 1 test suite.\n");
    printf("[ RUN      ] KitCheck.Crashes\n");
    fflush(stdout);
    /* An access violation nobody handles, raised as the processor would
     * (a write through a null pointer is a trap of its own in the hardened
     * build). */
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, NULL);
    printf("[       OK ] KitCheck.Crashes (0 ms)\n");
    return 0;
}
